// The binding in the running application, offscreen: a score opened or
// made gets its hidden MIDI document named after it and reaching back to
// the score document, closing the score drops it, start-up hands the
// binding its option and the custom instrument names, File > New MIDI makes
// a MIDI document the user sees, and score dialogs get the port combo box.
// The timer library plays into a recording output.

#include "app/app_flags.h"
#include "app/cmd_target.h"
#include "app/doc_kinds.h"
#include "app/doc_template.h"
#include "app/main_frame.h"
#include "app/progress_dialog.h"
#include "app/score_document.h"
#include "app/settings_blocks.h"
#include "app_fixture.h"
#include "dialogs/new_doc_dialog.h"
#include "editops/note_insertion.h"
#include "midi/app/app_midi_link_frames.h"
#include "midi/app/app_score_midi_link.h"
#include "midi/app/midi_link_playback.h"
#include "midi/app/port_combo.h"
#include "midi/playback/custom_instrument_names.h"
#include "midi/conversion/playback_options.h"
#include "midi/conversion/score_midi_link.h"
#include "midi/playback/bound_score.h"
#include "midi/playback/midi_device_combo.h"
#include "midi/sequence/channel_events.h"
#include "midi/sequence/meta_event.h"
#include "midi/sequence/midi_event.h"
#include "midi/sequence/midi_sequence.h"
#include "midi/sequence/midi_track.h"
#include "platform/progress.h"
#include "platform/settings_store.h"
#include "platform/timer_clock.h"
#include "store/chord_cursor.h"
#include "store/obj_cursor.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/score_header.h"
#include "support/recording_midi_output.h"
#include "vovdoc/commands/new_document.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"

#include <QDialog>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <functional>
#include <fstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace
{

class MidiLinkApp : public AppFixture
{
public:
    std::string ScoreFilePath(const std::string& name, int pages) { return ScoreFile(name, pages); }

protected:
    MidiLinkApp()
        : m_Playback([this] {
              platform::TimerOutputPorts ports;
              ports[0] = std::make_unique<CRecordingMidiOutput>(m_Clock, "Recorder");
              return ports;
          }),
          m_ScoreLink(m_Frames), m_Scope([this] {
              AppSeams seams = m_Seams.Seams();
              seams.pMidiStartup = &m_Playback;
              seams.pMidiDocument = &m_Playback;
              seams.pScoreMidiLink = &m_ScoreLink;
              return seams;
          }())
    {
        m_pPreviousFrames = SetMidiLinkFrames(&m_Frames);
        m_pPreviousLink = SetMidiLink(&m_Link);
    }
    ~MidiLinkApp() override
    {
        SetMidiLink(m_pPreviousLink);
        SetMidiLinkFrames(m_pPreviousFrames);
    }
    // The documents close while the link is installed, so that each score
    // drops its binding.
    void TearDown() override
    {
        for (const int kind : {kDocKindScore, kDocKindMidi}) {
            if (CDocTemplate* docTemplate = App().GetDocTemplate(kind))
                docTemplate->CloseAllDocuments();
        }
        m_ScoreLink.RemoveUnbound();
        // The timer library's recorder counts on this fixture's clock: the
        // library goes before the fixture does (the application's end comes
        // after it and finds the playback seams gone).
        m_Playback.CloseTimerDll();
    }

    CScoreDocument* Open(const std::string& path)
    {
        return dynamic_cast<CScoreDocument*>(App().OpenDocumentFile(path));
    }

    platform::CSteadyTimerClock m_Clock;
    CMidiLinkPlayback m_Playback;
    CAppMidiLinkFrames m_Frames;
    CAppScoreMidiLink m_ScoreLink;
    CScoreMidiLink m_Link;
    CAppSeamsScope m_Scope;
    IMidiLinkFrames* m_pPreviousFrames = nullptr;
    IMidiLink* m_pPreviousLink = nullptr;
};

// The real link, counting the rebuilds asked of it as (cursor, text id).
class RebuildCountingLink : public CScoreMidiLink
{
public:
    int RebuildMidi(ScoreContext* context, int cursor, int textId) override
    {
        m_aRebuilds.emplace_back(cursor, textId);
        return CScoreMidiLink::RebuildMidi(context, cursor, textId);
    }
    std::vector<std::pair<int, int>> m_aRebuilds;
};

// The program's progress window, calling `first` at the first moment the
// progress lets events run, before they run.
class CFirstPumpHook : public platform::IProgressWindow
{
public:
    explicit CFirstPumpHook(std::function<void()> first) : m_fnFirst(std::move(first)) {}
    void Open(bool cancel) override { m_Window.Open(cancel); }
    void Close() override { m_Window.Close(); }
    void ShowMessage(const std::string& text) override { m_Window.ShowMessage(text); }
    void ShowBar(int low, int high, int position) override { m_Window.ShowBar(low, high, position); }
    void Pump() override
    {
        if (m_nPumps++ == 0)
            m_fnFirst();
        m_Window.Pump();
    }
    int m_nPumps = 0;

private:
    std::function<void()> m_fnFirst;
    CProgressWindow m_Window;
};

} // namespace

// A rebuild inside an operation the user may cancel (recognition's) lets
// events run at each staff. What `meanwhile` does at the first of them (a
// posted File > Close, a termination signal) waits until the score is
// converted: the score stays open to the rebuild's end, and closes after it.
namespace
{
void RebuildWhileBusy(MidiLinkApp& test, CApp& app, CScoreMidiLink& link,
                      const std::function<void(CScoreDocument*)>& meanwhile)
{
    constexpr int kMidiCreationText = 256;
    ASSERT_TRUE(app.GetMainFrame() != nullptr && app.GetMainFrame()->isVisible());
    // Six pages of two systems of two staves: 24 staves, so the rebuild
    // steps its progress staff by staff.
    auto* document = dynamic_cast<CScoreDocument*>(
        app.OpenDocumentFile(test.ScoreFilePath("Busy.vov", 6)));
    ASSERT_NE(document, nullptr);
    CDocTemplate& scores = document->GetDocTemplate();
    ScoreContext* context = document->GetModel().GetScore()->GetContext();
    bool busyMeanwhile = false;
    CFirstPumpHook hook([&] {
        busyMeanwhile = document->GetModel().IsFileBusy();
        meanwhile(document);
    });
    platform::IProgressWindow* previous = platform::SetProgressWindow(&hook);
    ProgressBegin(kMidiCreationText, true);
    const int rebuilt = link.RebuildMidi(context, 0, 0);
    const bool openAfterRebuild = scores.GetDocuments().size() == 1;
    ProgressEnd();
    platform::SetProgressWindow(previous);

    EXPECT_EQ(rebuilt, 1);
    EXPECT_GT(hook.m_nPumps, 1) << "the rebuild let events run once a staff";
    EXPECT_TRUE(busyMeanwhile);
    EXPECT_TRUE(openAfterRebuild) << "the score closed under its rebuild";
    EXPECT_TRUE(QTest::qWaitFor([&] { return scores.GetDocuments().empty(); }))
        << "the score never closed after the rebuild";
}
} // namespace

TEST_F(MidiLinkApp, AFileCloseDuringARebuildClosesTheScoreAfterIt)
{
    constexpr int kFileClose = 57602;
    ASSERT_TRUE(Start());
    RebuildWhileBusy(*this, App(), m_Link, [](CScoreDocument* document) {
        QTimer::singleShot(0, [document] { RouteCommand(kFileClose, {document}); });
    });
    EXPECT_TRUE(App().GetMainFrame()->isVisible()) << "a Close ends only the score";
}

TEST_F(MidiLinkApp, ATerminationSignalDuringARebuildEndsTheProgramAfterIt)
{
    ASSERT_TRUE(Start());
    RebuildWhileBusy(*this, App(), m_Link, [](CScoreDocument*) { std::raise(SIGTERM); });
    EXPECT_TRUE(QTest::qWaitFor([this] { return !App().GetMainFrame()->isVisible(); }))
        << "the signal did not end the program after the rebuild";
}

TEST_F(MidiLinkApp, AnOpenedScoreIsMirroredUntilItCloses)
{
    ASSERT_TRUE(Start());
    const std::string path = ScoreFile("Sonata.vov", 2);
    CScoreDocument* document = Open(path);
    ASSERT_NE(document, nullptr);
    ScoreHeader* header = document->GetModel().GetHeader();
    ScoreContext* context = document->GetModel().GetScore()->GetContext();
    CMidDoc* mirror = MidiLinkFind(header, nullptr);
    ASSERT_NE(mirror, nullptr);
    EXPECT_EQ(mirror->GetTitle(), "Sonata.mid");
    EXPECT_EQ(mirror->GetPathName(), PathOf("Sonata.mid"));

    IBoundScore* bound = mirror->FindBoundScoreDoc();
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(bound->GetTitle(), document->GetTitle());
    EXPECT_EQ(bound->GetPathName(), path);
    EXPECT_FALSE(document->IsModified());
    bound->SetTempo(96);
    EXPECT_EQ(context->m_nTempo, 96);
    EXPECT_TRUE(document->IsModified()) << "a tempo set from the MIDI side changes the score";

    document->GetDocTemplate().CloseDocument(*document);
    EXPECT_EQ(MidiLinkFind(header, nullptr), nullptr);
    EXPECT_EQ(MidiLinkGetContext(header), nullptr);
}

TEST_F(MidiLinkApp, StartUpGivesNewBindingsTheLinkOption)
{
    ASSERT_TRUE(Start());
    const int option = TestAppFlag(kAppFlagMidiLinkStart) ? 0x800 : 0;
    EXPECT_EQ(MidiLinkGetMidiOption(nullptr, nullptr), option);
    m_ScoreLink.SetLinkOptionDefault(true);
    CScoreDocument* document = Open(ScoreFile("Option.vov"));
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(MidiLinkGetMidiOption(document->GetModel().GetHeader(), nullptr), 0x800);
    m_ScoreLink.SetLinkOptionDefault(false);
    EXPECT_EQ(MidiLinkGetMidiOption(nullptr, nullptr), 0);
}

TEST_F(MidiLinkApp, StartUpLoadsTheCustomInstrumentNamesOfTheSetting)
{
    const std::string file = PathOf("names.cif");
    std::ofstream(file) << "[InstrumentNames]\n0=  Studio Grand \n[DrumNames]\n40=Rim\n42=Hat\n";
    ASSERT_TRUE(platform::WriteSettingString(IDS_SETTING_INSTRNAMESFILE, file));
    ASSERT_TRUE(Start());
    EXPECT_EQ(CustomNames().strPath, file);
    EXPECT_EQ(CustomNames().aInstruments[0], "Studio Grand");
    EXPECT_EQ(GetNamedDrumKeys(), (NamedDrumKeys{40, 3}));
}

TEST_F(MidiLinkApp, NewMidiShowsAMidiDocumentAndFreeStandingOnesAreRemoved)
{
    ASSERT_TRUE(Start());
    ASSERT_TRUE(m_ScoreLink.CreateUnbound());
    EXPECT_EQ(App().GetDocTemplate(kDocKindMidi)->GetDocuments().size(), 1U);

    ASSERT_EQ(MidiLinkCreateDoc(nullptr, nullptr), 1);
    EXPECT_EQ(m_ScoreLink.CountUnbound(), 1);
    m_ScoreLink.RemoveUnbound();
    EXPECT_EQ(m_ScoreLink.CountUnbound(), 0);
}

TEST_F(MidiLinkApp, ScoreDialogsGetThePortComboOfTheScoresMidiDocument)
{
    ASSERT_TRUE(Start());
    QDialog dialog;
    QFont font = dialog.font();
    font.setPointSize(13);
    dialog.setFont(font);
    EXPECT_EQ(MidiLinkCreatePortCombo(nullptr, nullptr, dialog), nullptr)
        << "no MIDI document is current and no score is bound";

    CScoreDocument* document = Open(ScoreFile("Ports.vov"));
    ASSERT_NE(document, nullptr);
    CMidiDeviceCombo* combo = MidiLinkCreatePortCombo(
        document->GetModel().GetHeader(), document->GetModel().GetScore()->GetContext(), dialog);
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->parent(), &dialog);
    EXPECT_EQ(combo->geometry().height(), 12);
    EXPECT_EQ(combo->font().pointSize(), 13);
}

// The stored playback options reach the converter at start-up without a
// rebuild; Playback > Swing changes the converter's option, rebuilds the
// score's MIDI once, and the settings written at exit hold the new word
// with the other bits as they were.
TEST_F(MidiLinkApp, StartUpTakesTheStoredPlaybackOptionsAndTheMenuStoresItsChange)
{
    // Trills up, grace notes before the beat, swing; lock off.
    VovDocumentBlock stored{{kBuiltInVovDocument}};
    stored.SetWord(44, 0x45);
    ASSERT_TRUE(platform::WriteSettingBinary(IDS_SETTING_VOVDOCUMENT, stored.m_abBytes.data(),
                                             stored.m_abBytes.size()));
    RebuildCountingLink link;
    // Whatever happens, the fixture's link and the converter's initial
    // options come back.
    struct Restore {
        IMidiLink* link;
        ~Restore()
        {
            SetMidiLink(link);
            SetLockToTimeSigOption(1, nullptr, 0, 0);
            SetGraceNoteTimingOption(1, nullptr, 0, 0);
            SetSwingOption(0, nullptr, 0, 0);
            SetTrillOption(1, nullptr, 0, 0);
        }
    } restore{SetMidiLink(&link)};
    ASSERT_TRUE(Start());
    EXPECT_EQ(GetTrillOption(), 1);
    EXPECT_EQ(GetLockToTimeSigOption(), 0);
    EXPECT_EQ(GetGraceNoteTimingOption(), 1);
    EXPECT_EQ(GetSwingOption(), 1);
    EXPECT_TRUE(link.m_aRebuilds.empty()) << "start-up rebuilds nothing";
    EXPECT_EQ(m_ScoreLink.GetPlaybackOption(PlaybackOption::Swing), std::optional<bool>(true));

    CScoreDocument* document = Open(ScoreFile("Swing.vov"));
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(UpdateCommand(32794, {document}).GetCheck(), 1);
    link.m_aRebuilds.clear();
    ASSERT_TRUE(RouteCommand(32794, {document}));
    EXPECT_EQ(GetSwingOption(), 0);
    EXPECT_EQ(UpdateCommand(32794, {document}).GetCheck(), 0);
    EXPECT_EQ(link.m_aRebuilds, (std::vector<std::pair<int, int>>{{0, 256}}));
    // Choosing the grace timing already in force rebuilds nothing.
    ASSERT_TRUE(RouteCommand(32956, {document}));
    EXPECT_EQ(link.m_aRebuilds.size(), 1u);

    // The documents close first, as the main window's close leaves them.
    TearDown();
    App().ExitInstance();
    const std::string file = platform::SettingsFilePath();
    platform::SetSettingsFile(file);
    VovDocumentBlock written{};
    ASSERT_TRUE(platform::GetSettingBinary(IDS_SETTING_VOVDOCUMENT, written.m_abBytes.data(),
                                           written.m_abBytes.size()));
    EXPECT_EQ(written.Word(44), 0x05);
}

namespace
{

// The notes of a MIDI document as (onset, key, length), in time order.
// Calls visit(event) for every event of every track of the song.
template <class Visit> void ForEachSongEvent(CMidDoc& doc, Visit&& visit)
{
    CMidiSequence& song = doc.GetSequence();
    for (int slot = 0; slot < song.GetTrackArraySize(); ++slot) {
        CMidiTrack* track = song.GetTrackBySlot(slot);
        if (track == nullptr)
            continue;
        const CEventList& list = track->GetEvents();
        std::uint16_t h = list.GetHead();
        while (auto* event = static_cast<CMidiEvent*>(list.Step(h, true)))
            visit(*event);
    }
}

std::vector<std::tuple<std::int32_t, int, std::int32_t>> SongNotes(CMidDoc& doc)
{
    std::vector<std::tuple<std::int32_t, int, std::int32_t>> notes;
    ForEachSongEvent(doc, [&](CMidiEvent& event) {
        if (event.IsNoteOn() && event.GetOffEvent(doc) != nullptr)
            notes.emplace_back(event.GetAbsoluteTime(),
                               static_cast<const CChannelEvent&>(event).GetData1(),
                               event.GetOffEvent(doc)->GetAbsoluteTime() - event.GetAbsoluteTime());
    });
    std::sort(notes.begin(), notes.end());
    return notes;
}

// A quarter note on the middle line of the first stave at the x fraction.
int InsertMiddleLineNote(ScoreContext* context, int eighths)
{
    ResetCursor(context, 0);
    if (!(SelectScorePart(context, 0, 0) && SelectPage(context, 0, 0) &&
          SelectSystem(context, 0, 0) && SelectStave(context, 0, 0)))
        return -1;
    const SRect stave = *GetStaveRect(context, 0);
    NoteEntry note;
    note.m_bNote = true;
    const SPoint point{
        static_cast<std::int16_t>(stave.left + (stave.right - stave.left) * eighths / 8),
        static_cast<std::int16_t>(stave.top + 50)};
    return InsertNoteAt(context, point, note);
}

} // namespace

// An opened score sounds in its hidden MIDI document, and a note inserted
// afterwards is heard there too: the measure refresh of the edit agrees
// with the MIDI document's own Refresh MIDI.
TEST_F(MidiLinkApp, AnOpenedScorePlaysItsNotesAndFollowsAnInsertedNote)
{
    const std::string path = PathOf("Played.vov");
    {
        CEMFDoc doc;
        NewScoreSettings record = StoredNewDocumentRecord();
        ASSERT_EQ(CreateFromNewDocDialog(doc, record), 1);
        ASSERT_GE(InsertMiddleLineNote(doc.GetScore()->GetContext(), 2), 0);
        ResetCursor(doc.GetScore()->GetContext(), 0);
        ASSERT_TRUE(doc.DoSave(path, true));
    }
    ASSERT_TRUE(Start());
    CScoreDocument* document = Open(path);
    ASSERT_NE(document, nullptr);
    ScoreHeader* header = document->GetModel().GetHeader();
    ScoreContext* context = document->GetModel().GetScore()->GetContext();
    CMidDoc* mirror = MidiLinkFind(header, nullptr);
    ASSERT_NE(mirror, nullptr);
    const auto opened = SongNotes(*mirror);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(std::get<1>(opened[0]), 71) << "B on the treble staff's middle line";

    SetCurrentScoreHeader(header);
    ASSERT_GE(InsertMiddleLineNote(context, 5), 0);
    const auto edited = SongNotes(*mirror);
    ASSERT_EQ(edited.size(), 2u) << "the edit's measure refresh reached the MIDI document";
    EXPECT_GT(std::get<0>(edited[1]), std::get<0>(edited[0]));
    mirror->OnRefreshMidi();
    EXPECT_EQ(SongNotes(*mirror), edited);
}

// A chord's lyric becomes a lyric event of the MIDI document at the chord's
// tick (after the empty one a track with lyrics starts with).
TEST_F(MidiLinkApp, AChordsLyricIsALyricEventAtItsTick)
{
    const std::string path = PathOf("Sung.vov");
    {
        CEMFDoc doc;
        NewScoreSettings record = StoredNewDocumentRecord();
        ASSERT_EQ(CreateFromNewDocDialog(doc, record), 1);
        ScoreContext* context = doc.GetScore()->GetContext();
        ASSERT_GE(InsertMiddleLineNote(context, 2), 0);
        ASSERT_GE(InsertMiddleLineNote(context, 4), 0);
        ASSERT_GE(InsertMiddleLineNote(context, 0), 0);
        CObjCursor finder(doc.GetScore(), 0, -1);
        finder.FindNext(ObjTag("vrte"));
        const int second = finder.FindNext(ObjTag("vrte"));
        ASSERT_GT(second, 0);
        ASSERT_GT(CChordCursor(doc.GetScore(), 0, second).SetLyric("\x04\x0dLa"), 0);
        ResetCursor(context, 0);
        ASSERT_TRUE(doc.DoSave(path, true));
    }
    ASSERT_TRUE(Start());
    CScoreDocument* document = Open(path);
    ASSERT_NE(document, nullptr);
    CMidDoc* mirror = MidiLinkFind(document->GetModel().GetHeader(), nullptr);
    ASSERT_NE(mirror, nullptr);
    const auto notes = SongNotes(*mirror);
    ASSERT_EQ(notes.size(), 3u);
    std::vector<std::pair<std::int32_t, std::string>> lyrics;
    ForEachSongEvent(*mirror, [&](CMidiEvent& event) {
        if (const auto* meta = dynamic_cast<const CMetaEvent*>(&event);
            meta != nullptr && meta->IsMetaType(kMetaLyric))
            lyrics.emplace_back(event.GetAbsoluteTime(),
                                std::string(reinterpret_cast<const char*>(meta->GetDataBlock()),
                                            meta->GetLength()));
    });
    const std::vector<std::pair<std::int32_t, std::string>> expected = {
        {0, ""}, {std::get<0>(notes[1]), "La "}}; // a word ends in a space
    EXPECT_EQ(lyrics, expected);
}

