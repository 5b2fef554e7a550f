// The score document's commands through the router, headless: the option
// items change their bit of the "VOVDocument" block and show its state,
// the playback items go through the converter and keep the stored word in
// step, Number First Measure marks the document modified, the velocity and
// tempo items change the graphical controllers, Undo and Redo follow the
// journal, New Window is offered while the document has fewer than two
// notation windows, and the Edit menu's items whose dialogs come later wait
// for them.

#include "app/app_seams.h"
#include "app/qt_score_wide_dialogs.h"
#include "app/score_view.h"
#include "dialogs/score_editing_dialogs.h"
#include "score_document_fixture.h"
#include "store/records/record_view.h"
#include "store/score_cursor.h"
#include "support/stave_stream_fixture.h"
#include "store/undo_journal.h"
#include "view/ui/emf_view.h"
#include "vovdoc/commands/drum_track_command.h"
#include "vovdoc/commands/recognition_cleanup.h"
#include "vovdoc/score_controllers.h"
#include "vovdoc/score_core.h"

#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{

// A converter that keeps the options it was given.
class OptionsLink : public IScoreMidiLink
{
public:
    std::optional<bool> GetPlaybackOption(PlaybackOption option) override
    {
        return m_Options[option];
    }
    void SetPlaybackOption(CEMFDoc& /*doc*/, PlaybackOption option, bool on) override
    {
        m_Options[option] = on;
        m_aSet.emplace_back(option, on);
    }
    std::map<PlaybackOption, bool> m_Options;
    std::vector<std::pair<PlaybackOption, bool>> m_aSet;
};

using DocumentFixture = ScoreDocumentFixture;

TEST(ScoreDocumentCommands, OptionItemsChangeTheirBitsAndShowThem)
{
    struct Row {
        const char* name;
        int id;
        std::size_t offset;
        bool word;
        // The item's mark before it runs (built-in block), the field after.
        int markBefore;
        bool radio;
        unsigned after;
    };
    const Row rows[] = {
        {"stacking rule Diagonal is the default", 32776, 36, false, 1, true, 4},
        {"stacking rule Zig-zag", 32775, 36, false, 0, true, 3},
        {"triplet angle Beamed", 32784, 38, true, 0, true, 0x01FC},
        {"triplet angle Flat is the default", 32783, 38, true, 1, true, 0x01FA},
        {"dynamics to the staff line", 32786, 38, true, 0, true, 0x01EA},
        {"dotted voicing lines", 32788, 38, true, 0, true, 0x01DA},
        {"no tone when inserting", 32790, 38, true, 1, false, 0x017A},
        {"break barlines off", 32796, 38, true, 1, false, 0x00FA},
        {"melisma Dash is checked while bit 7 is clear", 32886, 44, true, 1, false, 0x0013},
        {"melisma Underline", 32887, 44, true, 0, false, 0x0093},
        {"overlap notes", 32916, 44, true, 0, false, 0x001B},
        {"lyrics to the left", 33130, 44, true, 0, false, 0x0033},
        {"align joined voices off", 33177, 44, true, 1, false, 0x0003},
        {"overlap accidentals", 33178, 44, true, 0, false, 0x0113},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DocumentFixture fixture;
        const CCmdUI before = fixture.State(row.id);
        EXPECT_TRUE(before.IsEnabled());
        EXPECT_EQ(before.GetCheck(), row.markBefore);
        EXPECT_EQ(before.IsRadio(), row.radio);
        ASSERT_TRUE(fixture.Run(row.id));
        const unsigned after = row.word ? g_VovDocBlock.Word(row.offset) : g_VovDocBlock.Byte(row.offset);
        EXPECT_EQ(after, row.after);
        if (row.radio || row.id == 32887) {
            EXPECT_EQ(fixture.State(row.id).GetCheck(), 1) << "the item chosen shows its mark";
        }
        EXPECT_FALSE(fixture.doc.IsModified()) << "options are the program's, not the score's";
    }
}

TEST(ScoreDocumentCommands, PlaybackItemsGoThroughTheConverterAndKeepTheStoredWord)
{
    {
        // Without a converter only the stored word changes.
        DocumentFixture fixture;
        EXPECT_EQ(fixture.State(32794).GetCheck(), 0);
        ASSERT_TRUE(fixture.Run(32794));
        EXPECT_EQ(g_VovDocBlock.Word(44), 0x0053);
        EXPECT_EQ(fixture.State(32794).GetCheck(), 1);
        ASSERT_TRUE(fixture.Run(32792));
        EXPECT_EQ(g_VovDocBlock.Word(44) & kDocOpt2TrillsUp, 0);
        EXPECT_EQ(fixture.State(32792).GetCheck(), 1);
        EXPECT_EQ(fixture.State(32791).GetCheck(), 0);
    }
    DocumentFixture fixture;
    OptionsLink link;
    AppSeams seams;
    seams.pScoreMidiLink = &link;
    CAppSeamsScope scope(seams);
    // The marks follow the converter, not the stored word.
    link.m_Options[PlaybackOption::GraceBeforeBeat] = true;
    EXPECT_EQ(fixture.State(32956).GetCheck(), 1);
    EXPECT_EQ(fixture.State(32955).GetCheck(), 0);
    link.m_Options[PlaybackOption::LockToTimeSig] = false;
    ASSERT_TRUE(fixture.Run(32954));
    ASSERT_TRUE(fixture.Run(32955));
    EXPECT_EQ(link.m_aSet, (std::vector<std::pair<PlaybackOption, bool>>{
                               {PlaybackOption::LockToTimeSig, true},
                               {PlaybackOption::GraceBeforeBeat, false}}));
    EXPECT_EQ(g_VovDocBlock.Word(44) & (kDocOpt2LockToTimeSig | kDocOpt2GraceBeforeBeat),
              kDocOpt2LockToTimeSig);
    EXPECT_EQ(fixture.State(32954).GetCheck(), 1);
}

TEST(ScoreDocumentCommands, NumberFirstMeasureTogglesTheOffsetAndMarksTheScoreModified)
{
    DocumentFixture fixture;
    fixture.Context()->m_nStartMeasure = 5;
    EXPECT_EQ(fixture.State(32795).GetCheck(), 1);
    ASSERT_TRUE(fixture.Run(32795));
    EXPECT_EQ(fixture.Context()->m_nStartMeasure, -1);
    EXPECT_EQ(fixture.State(32795).GetCheck(), 0);
    EXPECT_TRUE(fixture.doc.IsModified()) << "the offset is saved with the score";
    ASSERT_TRUE(fixture.Run(32795));
    EXPECT_EQ(fixture.Context()->m_nStartMeasure, 0);
    EXPECT_EQ(fixture.State(32795).GetCheck(), 1);
}

TEST(ScoreDocumentCommands, UndoSelectsFirstEntriesOfUnselectedLevelsAndRedoLeavesThem)
{
    DocumentFixture fixture;
    CEMFDoc& model = fixture.doc.GetModel();
    EXPECT_FALSE(fixture.State(57643).IsEnabled());
    EXPECT_FALSE(fixture.State(57644).IsEnabled());
    // The version a change leaves behind has cursor 0 on its score part only.
    ResetCursor(fixture.Context(), 0);
    SelectScorePart(fixture.Context(), 0, 0);
    // One structural change to undo: the tempo of the working copy.
    {
        CScoreCore working(model.GetHeader(), nullptr);
        ASSERT_EQ(model.BeginScoreTransaction(working), 1);
        working.GetContext()->m_nTempo = 96;
        ASSERT_EQ(model.EndScoreTransaction(working, false, nullptr), 1);
    }
    model.SetModifiedFlag(false);
    EXPECT_TRUE(fixture.State(57643).IsEnabled());
    ScoreContext* changed = fixture.Context();
    ASSERT_TRUE(fixture.Run(57643));
    ScoreContext* restored = fixture.Context();
    EXPECT_NE(restored, changed);
    EXPECT_NE(restored->m_nTempo, 96);
    EXPECT_TRUE(fixture.doc.IsModified());
    EXPECT_GE(GetScorePartIndex(restored, 0), 0);
    EXPECT_GE(GetPageIndex(restored, 0), 0);
    EXPECT_GE(GetSystemIndex(restored, 0), 0);
    EXPECT_GE(GetStaveIndex(restored, 0), 0);
    EXPECT_TRUE(fixture.State(57644).IsEnabled());

    // Redo does not repair the cursor of the version it returns to.
    ResetCursor(changed, 0);
    SelectScorePart(changed, 0, 0);
    ASSERT_TRUE(fixture.Run(57644));
    EXPECT_EQ(fixture.Context(), changed);
    EXPECT_EQ(fixture.Context()->m_nTempo, 96);
    EXPECT_LT(GetPageIndex(changed, 0), 0);
    EXPECT_FALSE(fixture.State(57644).IsEnabled());
}

TEST(ScoreDocumentCommands, NewWindowWhileFewerThanTwoNotationWindows)
{
    DocumentFixture fixture;
    EXPECT_TRUE(fixture.State(57648).IsEnabled());
    auto first = std::make_unique<CScoreView>(fixture.doc, &fixture.modes);
    auto second = std::make_unique<CScoreView>(fixture.doc, &fixture.modes);
    EXPECT_EQ(first->GetWindowNumber(), 1);
    EXPECT_EQ(second->GetWindowNumber(), 2);
    EXPECT_EQ(second->Window()->PageView().m_nCursor, 2) << "the window shows its own cursor";
    EXPECT_EQ(fixture.doc.Windows().m_nViewCount, 2u);
    EXPECT_FALSE(fixture.State(57648).IsEnabled());
    EXPECT_EQ(fixture.doc.Windows().GetFreeViewNumber(nullptr), 0);
    first.reset();
    EXPECT_EQ(fixture.doc.Windows().m_nViewCount, 1u);
    EXPECT_TRUE(fixture.State(57648).IsEnabled());
    // The number freed is the one a new window takes.
    EXPECT_EQ(fixture.doc.Windows().GetFreeViewNumber(nullptr), 1);
    EXPECT_EQ(fixture.doc.Windows().GetFreeViewNumber(second.get()), 1);
    EXPECT_EQ(fixture.doc.Windows().FindActiveView(), second->Window());
}

} // namespace

// Edit > Tempo is offered with a score; Join Voices only while the join
// pass is there, as the program's passes have it.
TEST(ScoreDocumentCommands, TempoAndJoinVoicesAreOfferedByWhatTheyNeed)
{
    struct NoJoinPass : IScorePasses {
    };
    DocumentFixture fixture;
    EXPECT_TRUE(fixture.State(32889).IsEnabled());
    EXPECT_TRUE(fixture.State(32856).IsEnabled()) << "the program's passes join voices";
    NoJoinPass pass;
    IScorePasses* previous = SetScorePasses(&pass);
    EXPECT_FALSE(fixture.State(32856).IsEnabled()) << "no join pass";
    SetScorePasses(previous);
}

// Options > Measure Numbers > Starting Measure and Edit > Unify Signatures
// are offered with a score.
TEST(ScoreDocumentCommands, StartingMeasureAndUnifySignaturesAreOffered)
{
    DocumentFixture fixture;
    EXPECT_TRUE(fixture.State(33170).IsEnabled());
    EXPECT_TRUE(fixture.State(32853).IsEnabled());
}

// The System Report's lines: a largest or smallest system that one system
// has is found on its page, one that several have is counted.
TEST(ScoreDocumentCommands, SystemReportTextNamesThePageOrTheCount)
{
    struct Row {
        const char* name;
        SystemReportFigures figures;
        const char* text;
    };
    const Row rows[] = {
        {"one system of 4 parts on page 1",
         {1, 1, 4, 1, 1, 4, 1, 1},
         "Number of Systems Found = 1  system(s) found on 1 pages\n"
         "Largest System Found = 4 parts found in 1 system on Page 1\n"
         "Smallest System Found = 4 parts found in 1 system on Page 1\n"},
        {"twelve systems on three pages",
         {12, 3, 4, 1, 2, 1, 3, 1},
         "Number of Systems Found = 12  system(s) found on 3 pages\n"
         "Largest System Found = 4 parts found in 2 systems\n"
         "Smallest System Found = 1 parts found in 1 system on Page 3\n"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(SystemReportText(row.figures), row.text) << row.name;
}

// Drum Set and Automatic Drum Track are offered once their dialogs are
// there, and then run through them.
TEST(ScoreDocumentCommands, DrumCommandsWaitForTheirDialogs)
{
    struct TrackDialog : IDrumTrackDialog {
        int shown = 0;
        bool DoModal(CDrumPatternList&) override
        {
            ++shown;
            return false;
        }
    };
    struct SetDialog : IDrumSetDialog {
        int shown = 0;
        bool DoModal(DrumSetKeys&) override
        {
            ++shown;
            return false;
        }
    };
    DocumentFixture fixture;
    EXPECT_FALSE(fixture.State(32789).IsEnabled()) << "no Drum Set dialog yet";
    EXPECT_FALSE(fixture.State(33174).IsEnabled()) << "no Automatic Drum Track dialog yet";
    TrackDialog track;
    SetDialog set;
    IDrumTrackDialog* previousTrack = SetDrumTrackDialog(&track);
    IDrumSetDialog* previousSet = SetDrumSetDialog(&set);
    EXPECT_TRUE(fixture.State(32789).IsEnabled());
    EXPECT_TRUE(fixture.State(33174).IsEnabled());
    EXPECT_TRUE(fixture.Run(32789));
    EXPECT_TRUE(fixture.Run(33174));
    EXPECT_EQ(set.shown, 1);
    EXPECT_EQ(track.shown, 1);
    SetDrumTrackDialog(previousTrack);
    SetDrumSetDialog(previousSet);
}

// Transpose, Score Header and Arrange Systems are offered only with a score
// and the editing dialogs installed, and each reaches its own entry point
// with the document's score object.
TEST(ScoreDocumentCommands, EditingDialogItemsWaitForTheirDialogs)
{
    struct RecordingDialogs : IScoreEditingDialogs {
        void OnTranspose(CEMFDoc& doc) override { calls.emplace_back("transpose", &doc); }
        void OnScoreHeader(CEMFDoc& doc) override { calls.emplace_back("score header", &doc); }
        void OnArrangeSystems(CEMFDoc& doc) override { calls.emplace_back("arrange systems", &doc); }
        std::vector<std::pair<std::string, const CEMFDoc*>> calls;
    };
    struct Row {
        int command;
        const char* entry;
    };
    const Row rows[] = {{32851, "transpose"},
                        {32888, "score header"},
                        {63001, "arrange systems"}};
    DocumentFixture fixture;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.entry);
        EXPECT_FALSE(fixture.State(row.command).IsEnabled()) << "no dialogs yet";
        EXPECT_TRUE(fixture.Run(row.command)) << "routed, and nothing happens";
    }
    RecordingDialogs dialogs;
    IScoreEditingDialogs* previous = SetScoreEditingDialogs(&dialogs);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.entry);
        dialogs.calls.clear();
        EXPECT_TRUE(fixture.State(row.command).IsEnabled());
        ASSERT_TRUE(fixture.Run(row.command));
        ASSERT_EQ(dialogs.calls.size(), 1u);
        EXPECT_EQ(dialogs.calls[0].first, row.entry);
        EXPECT_EQ(dialogs.calls[0].second, &fixture.doc.GetModel());
    }
    fixture.doc.GetModel().DeleteContents();
    for (const Row& row : rows)
        EXPECT_FALSE(fixture.State(row.command).IsEnabled()) << row.entry << " without a score";
    SetScoreEditingDialogs(previous);
}

// Dialogs that come one at a time: a command is offered, and reached, only
// when the installed dialogs offer it.
TEST(ScoreDocumentCommands, EditingDialogItemsFollowWhatTheDialogsOffer)
{
    struct TransposeOnly : IScoreEditingDialogs {
        void OnTranspose(CEMFDoc&) override { ++calls; }
        void OnScoreHeader(CEMFDoc&) override { ++calls; }
        void OnArrangeSystems(CEMFDoc&) override { ++calls; }
        bool Offers(ScoreEditingCommand command) const override
        {
            return command == ScoreEditingCommand::Transpose;
        }
        int calls = 0;
    };
    struct Row {
        int command;
        bool offered;
    };
    const Row rows[] = {{32851, true}, {32888, false}, {63001, false}};
    DocumentFixture fixture;
    TransposeOnly dialogs;
    IScoreEditingDialogs* previous = SetScoreEditingDialogs(&dialogs);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.command);
        dialogs.calls = 0;
        EXPECT_EQ(fixture.State(row.command).IsEnabled(), row.offered);
        ASSERT_TRUE(fixture.Run(row.command));
        EXPECT_EQ(dialogs.calls, row.offered ? 1 : 0);
    }
    SetScoreEditingDialogs(previous);
}

// Edit > Error Check waits for the Error Check window alone, and opens it on
// the document's score object.
TEST(ScoreDocumentCommands, ErrorCheckWaitsForItsWindow)
{
    struct RecordingWindow : IErrorCheckWindow {
        void ShowErrorCheck(CEMFDoc& doc) override { shown.push_back(&doc); }
        std::vector<const CEMFDoc*> shown;
    };
    constexpr int kErrorCheck = 57351;
    DocumentFixture fixture;
    EXPECT_FALSE(fixture.State(kErrorCheck).IsEnabled()) << "no window yet";
    EXPECT_TRUE(fixture.Run(kErrorCheck)) << "routed, and nothing happens";
    RecordingWindow window;
    IErrorCheckWindow* previous = SetErrorCheckWindow(&window);
    EXPECT_TRUE(fixture.State(kErrorCheck).IsEnabled());
    ASSERT_TRUE(fixture.Run(kErrorCheck));
    EXPECT_EQ(window.shown, (std::vector<const CEMFDoc*>{&fixture.doc.GetModel()}));
    fixture.doc.GetModel().DeleteContents();
    EXPECT_FALSE(fixture.State(kErrorCheck).IsEnabled()) << "without a score";
    SetErrorCheckWindow(previous);
}

namespace
{

// Controllers that hold points and note every change asked of them,
// answering whether the velocity points changed.
class RecordingControllers : public IScoreControllers
{
public:
    struct Calls {
        std::vector<double> tempoFactors;
        int velocityResets = 0;
        std::vector<double> velocityFactors;
        bool velocityChanges = true;
    };
    explicit RecordingControllers(Calls& calls) : m_Calls(calls) {}
    void AttachDocument(CScoreCore& /*score*/, bool /*rebuild*/) override {}
    bool UpdateControllers() override { return false; }
    bool HasPoints() const override { return true; }
    void ClearPoints() override {}
    void PackPoints() override {}
    bool ScalePoints(double factor) override
    {
        m_Calls.tempoFactors.push_back(factor);
        return true;
    }
    bool ResetVelocityPoints() override
    {
        ++m_Calls.velocityResets;
        return m_Calls.velocityChanges;
    }
    bool ScaleVelocityPoints(double factor) override
    {
        m_Calls.velocityFactors.push_back(factor);
        return m_Calls.velocityChanges;
    }
    void ApplySettings() override {}
    void InvalidateControllers(ScorePos /*position*/) override {}
    bool UpdateWindows(CScoreCore& /*score*/, int /*first*/, int /*second*/) override
    {
        return false;
    }

private:
    Calls& m_Calls;
};

// Installs the controllers for as long as it lives.
struct InstalledControllers {
    explicit InstalledControllers(RecordingControllers::Calls& calls)
        : previous(SetScoreControllersFactory(
              [&calls](CScoreCore&) { return std::make_unique<RecordingControllers>(calls); }))
    {
    }
    ~InstalledControllers() { SetScoreControllersFactory(previous); }
    ScoreControllersFactory previous;
};

} // namespace

// Normalize Tempo scales the tempo points by the item's factor in one
// undoable step, the working copy's first, then the score's own.
TEST(ScoreDocumentCommands, NormalizeTempoScalesByTheItemsFactor)
{
    struct Row {
        int id;
        double factor;
    };
    for (const Row& row : {Row{33144, 0.2}, Row{33145, 0.4}, Row{33146, 0.6}, Row{33147, 0.8}}) {
        SCOPED_TRACE(row.id);
        RecordingControllers::Calls calls;
        const InstalledControllers installed(calls);
        DocumentFixture fixture;
        ASSERT_TRUE(fixture.Run(row.id));
        ASSERT_EQ(calls.tempoFactors.size(), 2u);
        EXPECT_DOUBLE_EQ(calls.tempoFactors[0], row.factor);
        EXPECT_DOUBLE_EQ(calls.tempoFactors[1], row.factor);
        EXPECT_TRUE(fixture.doc.IsModified());
        EXPECT_TRUE(CanUndo(fixture.doc.GetModel().GetHeader()));
    }
}

// Reset and Normalize Velocity change the notes' velocity bytes in one
// undoable edit of the score, with or without the graphical controllers;
// a command that changes nothing leaves no undo step.
TEST(ScoreDocumentCommands, VelocityItemsChangeTheNotesVelocities)
{
    struct Row {
        const char* name;
        int id;
        std::vector<int> before; // second velocity byte per note; the first is 85
        std::vector<int> after;
        bool changes;
    };
    const Row rows[] = {
        {"Normalize 20%", 33140, {40, 120}, {48, 113}, true},
        {"Normalize 80%", 33143, {40, 120}, {72, 89}, true},
        {"Normalize equal velocities", 33141, {70, 70}, {70, 70}, false},
        {"Reset", 32991, {85, 20}, {85, 85}, true},
        {"a Reset that changes nothing", 32991, {85, 85}, {85, 85}, false},
    };
    const ScoreControllersFactory installed = SetScoreControllersFactory({});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DocumentFixture fixture;
        ScoreContext* context = fixture.Context();
        ASSERT_TRUE(SelectScorePart(context, 0, 0) && SelectPage(context, 0, 0) &&
                    SelectSystem(context, 0, 0) && SelectStave(context, 0, 0));
        StaveWriter writer(context, 0);
        std::vector<int> heads;
        for (std::size_t n = 0; n < row.before.size(); ++n) {
            const int head = writer.Chord(400 + 200 * static_cast<int>(n), {StemWithNotes({132})}) +
                             24 + 36;
            NoteView(writer.At(head)).m_bVelocityCopy = 85;
            NoteView(writer.At(head)).m_bVelocity = static_cast<std::uint8_t>(row.before[n]);
            heads.push_back(head);
        }
        EXPECT_TRUE(fixture.State(row.id).IsEnabled()) << "no controllers needed";
        ASSERT_TRUE(fixture.Run(row.id));
        ASSERT_TRUE(SelectScorePart(context, 0, 0) && SelectPage(context, 0, 0) &&
                    SelectSystem(context, 0, 0) && SelectStave(context, 0, 0));
        std::vector<int> after;
        for (int head : heads)
            after.push_back(NoteView(writer.At(head)).m_bVelocity);
        EXPECT_EQ(after, row.after);
        EXPECT_EQ(fixture.doc.IsModified(), row.changes);
        EXPECT_EQ(CanUndo(fixture.doc.GetModel().GetHeader()) != 0, row.changes)
            << "one undoable edit when something changed, none otherwise";
    }
    SetScoreControllersFactory(installed);
}
