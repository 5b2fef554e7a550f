/*
 * Checks the state a score object starts with, how it passes work on to the store, and that
 * several objects can live side by side without disturbing each other. Process-wide settings such
 * as the edit mode word, the autosave path and the controllers factory are saved, changed and put
 * back by the tests that need them. For the controllers, a recording implementation is installed
 * through the factory, and the order of the calls it logs is compared with the expected one. Inner
 * blocks end an object's life early where its destruction is part of the check.
 */
#include "editing/edit_mode.h"
#include "store/object_stream.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/score_header.h"
#include "support/recording_midi_link.h"
#include "support/score_fixture.h"
#include "support/stave_stream_fixture.h"
#include "vovdoc/score_object.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <vector>

namespace
{

// Controllers that record what the score object asks of them.
struct RecordingControllers : IScoreControllers {
    // The log belongs to the test and is held by reference, so it can still be read after the
    // score has destroyed its controllers.
    std::vector<std::string>& log;
    explicit RecordingControllers(std::vector<std::string>& calls) : log(calls) {}
    void AttachDocument(CScoreCore&, bool rebuild) override
    {
        log.push_back(rebuild ? "attach+rebuild" : "attach");
    }
    bool UpdateControllers() override
    {
        log.push_back("update");
        return false;
    }
    bool HasPoints() const override { return true; }
    void ClearPoints() override { log.push_back("clear"); }
    void PackPoints() override { log.push_back("pack"); }
    bool ScalePoints(double) override
    {
        log.push_back("scale");
        return true;
    }
    void ApplySettings() override { log.push_back("settings"); }
    void InvalidateControllers(ScorePos) override { log.push_back("invalidate"); }
    // This answers without logging, as HasPoints does, so the expected lists say nothing about
    // whether either was called.
    bool UpdateWindows(CScoreCore&, int, int) override { return true; }
    void SetMode(int display, int kind) override
    {
        log.push_back("mode " + std::to_string(display) + " " + std::to_string(kind));
    }
    void SetView(CEMFView* view, CEMFDoc*) override
    {
        log.push_back(view != nullptr ? "view" : "no view");
    }
    void SetShowActiveStaff(bool show) override { log.push_back(show ? "active" : "no active"); }
    void HideWindows() override { log.push_back("hide"); }
    void ShowPlacedWindows(int x, int y, bool lineStyle) override
    {
        log.push_back("show " + std::to_string(x) + "," + std::to_string(y) +
                      (lineStyle ? " lines" : " filled"));
    }
};

} // namespace

TEST(ScoreObject, ANewScoreStartsClean)
{
    TestScore store;
    CScore score(store.header, store.context);
    EXPECT_EQ(score.m_nNextGroupId, 1);
    EXPECT_EQ(score.m_nScorePart, 0);
    EXPECT_EQ(score.m_nPendingEdit, 0);
    EXPECT_EQ(score.m_bPreviewDraw, 0);
    EXPECT_EQ(score.m_nFileVersion, 0);
    EXPECT_EQ(score.m_nChangesSinceAutoSave, 0u);
    EXPECT_EQ(score.m_TextStyles.GetCount(), 5);
    EXPECT_EQ(score.Interaction().Shape().m_nHeldObject, -1);
    EXPECT_EQ(score.ChosenVoice(), 1);
    EXPECT_EQ(score.PlayedNotes().LiveCount(), 0);
    // Top byte 31 and part 35 probe the far corner of the syllable grid, which must start empty as
    // well.
    EXPECT_EQ(score.PlayedNotes().GetSyllableLine({-1, 0, 31u << 24, 35}), -1);
    EXPECT_TRUE(HasTag(&score.DefaultChord(), "guch"));
    ASSERT_NE(score.GetControllers(), nullptr) << "start-up gives every score its tempo points";
    EXPECT_FALSE(score.GetControllers()->HasPoints());
}

// The editing state: the shape state armed in Edit Shape mode, the text
// editor idle, no view, and the chord diagram the guitar chord tool starts
// from.
TEST(ScoreObject, TheEditingStateStartsAsTheModeSays)
{
    TestScore store;
    // The word is shared by the whole process and shapes each object as it is built. One object is
    // built under each mode, then the old word returns before anything is checked, so the checks
    // see what the objects kept.
    const std::uint32_t mode = EditModeWord();
    SetEditModeWord(kModeInsert);
    const CScore inserting(store.header, store.context);
    SetEditModeWord(kModeEditShape | kModeInsert);
    CScore shaping(store.header, store.context);
    SetEditModeWord(mode);
    EXPECT_EQ(inserting.Interaction().Shape().m_nState, 0);
    EXPECT_EQ(shaping.Interaction().Shape().m_nState, 1);
    EXPECT_EQ(shaping.MarkedCount(), 0);
    EXPECT_EQ(shaping.Interaction().View(), nullptr);
    EXPECT_FALSE(shaping.Interaction().DragTracker().HoldsItems());
    EXPECT_EQ(shaping.DefaultChordFlags(), 3);
    EXPECT_EQ(shaping.DefaultChordValue(), 90);
    EXPECT_EQ(shaping.DefaultChord().m_Header.m_bSize, 72);
    EXPECT_FALSE(shaping.Interaction().TextEditor().IsEditing());
    EXPECT_FALSE(shaping.HasPendingEdit());
    // Even with a null text the open editor counts as a pending edit.
    shaping.Interaction().TextEditor().BeginEdit(0, 16, nullptr, 0);
    EXPECT_TRUE(shaping.HasPendingEdit()) << "a text being edited";
}

// The record iteration of a cursor, through the score object.
TEST(ScoreObject, RecordIterationForwardsToTheStore)
{
    TestScore store;
    CScore score(store.header, store.context);
    ASSERT_TRUE(store.SelectStave(0, 0, 0, 0, 0));
    StaveWriter writer(store.context, 0);
    const int chord = writer.Record(OT_VRTE);
    const int stem = writer.Record(OT_STEM);
    ASSERT_EQ(score.GoToObject(0, chord), chord);
    EXPECT_EQ(score.NextObjectOffset(0), stem);
    // The result is 0 although chord and stem were both found and set, because no note was asked
    // for with -1.
    EXPECT_EQ(score.SetChordCursor(0, chord, stem, -1), 0) << "a chord and a stem, no note";
    EXPECT_EQ(score.GetCurrentChord(0), chord);
    EXPECT_EQ(score.GetCurrentStem(0), stem);
    // The stem's offset is passed as a chord. The result is 0 again, so only the current chord,
    // now -1, tells this failure from the partial success above.
    EXPECT_EQ(score.SetChordCursor(0, stem, stem, -1), 0) << "no chord there";
    EXPECT_EQ(score.GetCurrentChord(0), -1);
}

TEST(ScoreObject, AWorkingCoreLeavesTheDocumentsScoreAlone)
{
    TestScore store({.staves = 2});
    {
        // The core starts without a context and gets the document's afterwards. It is destroyed
        // before the checks, so they cover its destruction as well as its cursor move.
        CScoreCore working(store.header, nullptr);
        working.AttachContext(store.context);
        ASSERT_EQ(working.SelectScorePart(1, 0), SL_SCOREPART);
    }
    EXPECT_EQ(GetActiveScoreContext(store.header), store.context);
    EXPECT_TRUE(store.SelectStave(0, 0, 0, 0, 1));
}

// Structural commands make and drop working score objects over a document's
// header all the time: the backups belong to the documents and stay.
TEST(ScoreObject, AWorkingScoreObjectLeavesTheBackupsAlone)
{
    TestScore store;
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / "orvanta-score-object-autosave.vov";
    const std::string saved = AutoSaveFilePath();
    // AutoSaveFilePath returns a reference to the shared setting, so this assignment redirects the
    // whole process until the old path is put back at the end.
    AutoSaveFilePath() = file.string();
    const std::string backup = NumberedBackupPath(file.string(), 1);
    std::ofstream(backup) << "x";
    {
        // The object lives for this block only; neither building nor destroying it may delete the
        // numbered backup.
        CScore score(store.header, store.context);
    }
    EXPECT_TRUE(std::filesystem::exists(backup));
    std::filesystem::remove(backup);
    AutoSaveFilePath() = saved;
}

TEST(ScoreObject, TwoOpenScoresNeverTouchEachOther)
{
    RecordingMidiLink link;
    TestScore first({.staves = 1});
    TestScore second({.staves = 1});
    CScore a(first.header, first.context);
    CScore b(second.header, second.context);
    // Whatever was sent while the two scores were built is discarded, so that only the insertions
    // are counted.
    link.m_aEvents.clear();

    // The scores take turns, so each call follows one on the other score, and the current header
    // must switch every time.
    for (CScore* score : {&a, &b, &a, &b}) {
        ASSERT_EQ(score->SelectScorePart(0, 0), SL_SCOREPART);
        ASSERT_EQ(score->SelectPage(0, 0), SL_PAGE);
        ASSERT_EQ(score->SelectSystem(0, 0), SL_SYSTEM);
        ASSERT_EQ(score->InsertStave(0, nullptr), 1);
        EXPECT_EQ(GetCurrentScoreHeader(), score->GetHeader());
    }
    // Four insertions send two events each.
    ASSERT_EQ(link.m_aEvents.size(), 8u);
    for (std::size_t i = 0; i < link.m_aEvents.size(); ++i) {
        const RecordingMidiLink::Call& call = link.m_aEvents[i];
        // i / 2 is the number of the insertion, and even ones belong to the first score: events 0,
        // 1, 4 and 5 are its own, 2, 3, 6 and 7 the second's.
        EXPECT_EQ(call.header, (i / 2) % 2 == 0 ? first.header : second.header) << i;
        EXPECT_EQ(call.context, (i / 2) % 2 == 0 ? first.context : second.context) << i;
    }
    // One stave to begin with and two inserted.
    EXPECT_EQ(a.GetStaveCount(0), 3);
    EXPECT_EQ(b.GetStaveCount(0), 3);
}

TEST(ScoreObject, ControllersAreAskedThroughTheirSeam)
{
    std::vector<std::string> calls;
    // The factory's lambda refers to the local list, so the previous factory must be back before
    // the test returns.
    const ScoreControllersFactory previous = SetScoreControllersFactory(
        [&calls](CScoreCore&) { return std::make_unique<RecordingControllers>(calls); });
    // The score starts without systems, so the insertion at index 0 below makes the first one.
    TestScore store({.systems = 0});
    {
        CScore score(store.header, store.context);
        EXPECT_EQ(calls, (std::vector<std::string>{"attach+rebuild", "update", "settings"}));
        calls.clear();
        // Selecting only the score part leaves the cursor above page level, which is why the first
        // insertion is refused; selecting a page makes the second one work.
        score.SelectScorePart(0, 0);
        EXPECT_EQ(score.InsertSystem(0x7FFF, nullptr), 0) << "cursor 0 is not on a page";
        EXPECT_TRUE(calls.empty()) << "a refused structural call refreshes nothing";
        score.SelectPage(0, 0);
        EXPECT_EQ(score.InsertSystem(0, nullptr), 1);
        EXPECT_EQ(calls, (std::vector<std::string>{"attach+rebuild", "update"}));
        calls.clear();
        EXPECT_TRUE(score.ScaleControllerData(0.5));
        // Scaling attaches the document without a rebuild, and packs the points only after they
        // are scaled.
        EXPECT_EQ(calls, (std::vector<std::string>{"attach", "scale", "pack"}));
        calls.clear();
    }
    // The score has gone by now, so this entry comes from its destruction.
    EXPECT_EQ(calls, (std::vector<std::string>{"update"})) << "one last update when it goes";
    SetScoreControllersFactory(previous);
}

TEST(ScoreObject, PaintForwardersTellTheManagerByDisplay)
{
    std::vector<std::string> calls;
    const ScoreControllersFactory previous = SetScoreControllersFactory(
        [&calls](CScoreCore&) { return std::make_unique<RecordingControllers>(calls); });
    {
        TestScore store;
        CScore score(store.header, store.context);
        auto* view = reinterpret_cast<CEMFView*>(&score); // only compared with null
        struct Row {
            const char* name;
            std::uint8_t display;
            std::vector<std::string> prepared;
            std::vector<std::string> laidOut;
        };
        // The low four bits of the display byte give the display and the rest the kind: 0x12
        // becomes mode 2 and kind 16. Only displays 2 and 3 hide their windows while preparing and
        // show them at layout, 3 with lines. Every layout ends by taking the view back.
        const Row rows[] = {
            {"behind the staves: no windows", 0x21, {"mode 1 32", "view", "active"}, {"no view"}},
            {"filled", 0x12, {"mode 2 16", "view", "active", "hide"}, {"show 5,7 filled", "no view"}},
            {"lines", 0x23, {"mode 3 32", "view", "active", "hide"}, {"show 5,7 lines", "no view"}},
            {"not shown", 0x20, {"mode 0 32", "view", "active"}, {"no view"}},
        };
        for (const Row& row : rows) {
            calls.clear();
            score.PrepareControllers(row.display, true, view, nullptr);
            EXPECT_EQ(calls, row.prepared) << row.name;
            calls.clear();
            score.LayoutControllers(row.display, 5, 7);
            EXPECT_EQ(calls, row.laidOut) << row.name;
        }
        calls.clear();
        score.PrepareControllers(0x21, false, view, nullptr);
        // Display 1 hides no windows, so the active staff setting is the last call logged.
        EXPECT_EQ(calls.back(), "no active");
    }
    SetScoreControllersFactory(previous);
}
