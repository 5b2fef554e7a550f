// The bridge's operations on a bound MIDI document: the rebuild bracket, the
// play range, device settings, MIDI files, MIDI thru, and their failure
// values for a score without a binding.

#include "link_fixture.h"
#include "midi/conversion/midi_bridge.h"
#include "midi/playback/current_mid_doc.h"
#include "midi/playback/midi_device_masks.h"
#include "midi/sequence/measure_event.h"
#include "midi/sequence/midi_track.h"
#include "midi/sequence/smf_file.h"

#include <climits>
#include <cstdio>
#include <filesystem>
#include <random>
#include <sys/stat.h>

namespace
{

namespace fs = std::filesystem;

// A view that keeps the hints with their first value.
class HintView : public IMidiDocView
{
public:
    // A hint that comes without an object is kept with -1, so the expected lists can tell it from
    // one whose first value is 0.
    void OnUpdate(const void* /*sender*/, int hint, const CMidiHint* object) override
    {
        m_aHints.emplace_back(hint, object != nullptr ? object->anValues[0] : -1);
    }
    std::string GetFrameCaption() const override { return {}; }
    void SetFrameCaption(const std::string& /*caption*/) override {}
    // Hints in order of arrival. Nothing here empties the list, so a test clears it before the
    // step it wants to look at alone.
    std::vector<std::pair<int, int>> m_aHints;
};

// Gives each test one score that is not bound yet. A test binds it through Bind or BindWithSong,
// or leaves it unbound to see the failure values.
class MidiBridgeTest : public LinkFixture
{
public:
    MidiBridgeTest() : m_pScore(std::make_unique<TestScore>())
    {
        // The plain pointer is taken before the move, which leaves m_pScore null. Moving a
        // unique_ptr does not move the score itself, so m_Score2 stays valid while m_aScores holds
        // it.
        m_Score2 = m_pScore.get();
        m_aScores.push_back(std::move(m_pScore));
    }

    TestScore& Score() { return *m_Score2; }
    // Binds the score and loads a fixture song into its document. A failed load marks the test as
    // failed but does not end it, and the document is returned all the same.
    CMidDoc* BindWithSong(const char* file)
    {
        CMidDoc* doc = Bind(Score());
        EXPECT_TRUE(doc->OpenMidiFile(Fixture(file), false));
        return doc;
    }

    // Holds the score only during construction and is null afterwards; tests reach the score
    // through Score().
    std::unique_ptr<TestScore> m_pScore;
    TestScore* m_Score2 = nullptr;
};

// Walks through one rebuild: begin empties the song, the test writes a new one as a conversion
// would, and end derives the measure table from it and tells the views and controls.
TEST_F(MidiBridgeTest, RebuildBracketEmptiesTheSongAndBuildsItsMeasuresAgain)
{
    CMidDoc* doc = BindWithSong("test-c-major-scale.mid");
    HintView view;
    doc->AddView(&view);
    // Binding and loading may have left calls behind; clearing them makes the lists below hold
    // only what the bracket's start causes.
    m_Controls.m_aCalls.clear();
    m_LinkTimer.m_aSent.clear();

    ASSERT_EQ(MidiLinkBeginUpdate(Score().header, Score().context), 1);
    EXPECT_EQ(view.m_aHints.front().first, 31);
    EXPECT_EQ(doc->GetSequence().GetTrackCount(), 0);
    EXPECT_EQ(m_LinkTimer.m_aSent,
              (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{0x86000000, 0}}));

    // Set on purpose, so that the unmodified state found after the bracket's end must come from
    // the end itself.
    doc->SetModifiedFlag(true);
    // The bracket's start left no tracks at all, and the measure events below need track 0 to go
    // into.
    ASSERT_TRUE(doc->GetSequence().NewSong(*doc));
    // The regenerated song: a repeat starts at its third measure.
    doc->SetSongLength(384 * 4, false, false, nullptr);
    for (int measure = 0; measure < 4; ++measure) {
        CMeasureVoiceEvent event;
        if (measure == 2) {
            event.SetRepeatFlags(kRepeatStart);
            event.SetPassMask(0b110);
        }
        // Measures are 384 ticks long, so the events stand at 0, 384, 768 and 1152, and the one
        // with the repeat, index 2, at 768.
        event.SetTimeOffset(384 * measure);
        ASSERT_NE(event.InsertVoiceOrdered(*doc, *doc->GetSequence().GetTrackByNumber(0)), 0);
    }
    view.m_aHints.clear();
    m_Controls.m_aCalls.clear();
    ASSERT_EQ(MidiLinkEndUpdate(Score().header, Score().context), 1);
    EXPECT_EQ(view.m_aHints.back().first, 14);
    std::vector<std::vector<int>> notified;
    for (const ControlCall& call : m_Controls.Of("Notify"))
        notified.push_back(call.aArgs);
    // The controls hear of the end exactly twice, 17 before 14, and 14 is also the last hint that
    // the view gets.
    EXPECT_EQ(notified, (std::vector<std::vector<int>>{{0, 17, 0}, {0, 14, 0}}));
    ASSERT_GE(doc->GetMeasureTable().GetCount(), 3);
    EXPECT_EQ(doc->GetMeasureTable().GetMeasure(2).m_bRepeatFlags & kRepeatStart, kRepeatStart)
        << "the rows come from the measure events";
    // The neighbouring row is checked too, so a repeat flag spread over the whole table would not
    // pass.
    EXPECT_EQ(doc->GetMeasureTable().GetMeasure(1).m_bRepeatFlags & kRepeatStart, 0);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->m_nBusy, 0);
    // The view is a local of this test, so it is taken off the document before it goes out of
    // scope.
    doc->RemoveView(&view);

    // With view updates locked the controls hear nothing.
    m_Controls.m_aCalls.clear();
    MidiLinkEnableViewUpdates(Score().header, Score().context, 0);
    ASSERT_EQ(MidiLinkEndUpdate(Score().header, Score().context), 1);
    EXPECT_TRUE(m_Controls.Of("Notify").empty());
}

// Beginning an update binds an unbound score by itself. Ending one, tried here with the link
// switched off, returns 0 for a score that has no binding.
TEST_F(MidiBridgeTest, BracketMakesTheBindingWhenMissing)
{
    ASSERT_EQ(MidiLinkFind(Score().header, nullptr), nullptr);
    EXPECT_EQ(MidiLinkBeginUpdate(Score().header, Score().context), 1);
    EXPECT_NE(MidiLinkFind(Score().header, nullptr), nullptr);
    MidiLinkEnable(0);
    TestScore other;
    EXPECT_EQ(MidiLinkEndUpdate(other.header, other.context), 0);
}

// Measure numbers passed in count from 1 while table rows count from 0, so (2, 3) runs from the
// start of row 1 to the end of row 2.
TEST_F(MidiBridgeTest, PlayRange)
{
    CMidDoc* doc = BindWithSong("test-c-major-scale.mid");
    CMeasureTable& table = doc->GetMeasureTable();
    const int count = table.GetCount();
    ASSERT_GE(count, 3);
    ScoreHeader* h = Score().header;
    ScoreContext* c = Score().context;

    struct Row {
        const char* name;
        int first;
        int last;
        std::int32_t start; // -1: the start of row `last` + 1
        std::int32_t end;
    };
    // INT_MAX marks a bound that is not set. In the rows below the start is open for a first
    // measure of 0 or 1, and the end when the last measure lies before the first or is 0.
    const std::int32_t open = INT_MAX;
    const Row rows[] = {
        {"(0, 0) opens both", 0, 0, open, open},
        {"(1, 0) opens both", 1, 0, open, open},
        {"(3, 2) sets only the start", 3, 2, table.GetMeasureStart(2), open},
        {"(2, 3)", 2, 3, table.GetMeasureStart(1), table.GetMeasureEnd(2)},
        {"(1, 2) opens the start", 1, 2, open, table.GetMeasureEnd(1)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // An unbound score gives 0 as well, so the return value does not show that a range was
        // set; the two bounds do.
        EXPECT_EQ(MidiLinkSetPlayRange(h, c, row.first, row.last), 0) << "the table is unlocked";
        EXPECT_EQ(doc->m_nPlayRangeStart, row.start);
        EXPECT_EQ(doc->m_nPlayRangeEnd, row.end);
        EXPECT_FALSE(table.IsLocked());
    }

    // Beyond the end the table grows by the last row's length.
    const std::int32_t lastLength = table.GetMeasureLength(count - 1);
    const std::int32_t lastEnd = table.GetMeasureEnd(count - 1);
    // Asks for three measures past the end. With 5 rows of 384 ticks, (6, 8) would grow the table
    // to 8 rows and set the range from 1920 to 3072.
    MidiLinkSetPlayRange(h, c, count + 1, count + 3);
    ASSERT_EQ(table.GetCount(), count + 3);
    EXPECT_EQ(doc->m_nPlayRangeStart, lastEnd);
    EXPECT_EQ(doc->m_nPlayRangeEnd, lastEnd + 3 * lastLength);
    EXPECT_EQ(table.GetMeasureLength(count + 2), lastLength);

    // Hint 7 for the old and the new measure of each bound that moved.
    MidiLinkSetPlayRange(h, c, 2, 3);
    HintView view;
    doc->AddView(&view);
    MidiLinkSetPlayRange(h, c, 3, 4);
    // The start moves from row 1 to row 2 and the end from row 2 to row 3. Each bound reports its
    // own pair, which is why row 2 comes twice.
    EXPECT_EQ(view.m_aHints, (std::vector<std::pair<int, int>>{{7, 1}, {7, 2}, {7, 2}, {7, 3}}));
    view.m_aHints.clear();
    MidiLinkSetPlayRange(h, c, 0, 0);
    // Open bounds have no row to report, so only the rows they leave, 2 and 3, are hinted.
    EXPECT_EQ(view.m_aHints, (std::vector<std::pair<int, int>>{{7, 2}, {7, 3}}));
    doc->RemoveView(&view);

    TestScore unbound;
    EXPECT_EQ(MidiLinkSetPlayRange(unbound.header, unbound.context, 2, 3), 0);
}

TEST_F(MidiBridgeTest, DeviceSettingsGoToEachEnabledDeviceThenToAll)
{
    Bind(Score());
    ASSERT_EQ(GetOutputDeviceTable().nCount, kPorts);
    const MidiDeviceMasks saved{GetInputMaskByte(), GetOutputMaskByte()};
    // Output bits 0 and 2 are set, so device 1 is skipped. The setting bytes are used up per
    // enabled device: 7 goes to device 0 and 9 to device 2, not to device 1.
    SetMaskBytes({1, 0b101});
    m_LinkTimer.m_aSent.clear();
    const std::uint8_t bytes[] = {7, 9};
    MidiLinkSendDeviceSettings(Score().header, Score().context, bytes, 0x42);
    // Put back right after the call, before the checks, so the changed masks do not reach later
    // tests.
    SetMaskBytes(saved);
    // Each enabled device gets three messages with its index in the fourth hex digit from the
    // right and its byte at the end: 0x83002009 is device 2 with 9. The closing message carries
    // 0x42 and FFF where the index would be.
    EXPECT_EQ(m_LinkTimer.m_aSent, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{
                                       {0x83000007, 0},
                                       {0x84000007, 0},
                                       {0x85000007, 0},
                                       {0x83002009, 0},
                                       {0x84002009, 0},
                                       {0x85002009, 0},
                                       {0x82FFF042, 0},
                                   }));
    EXPECT_EQ(MidiLinkDeviceRecord(0), 7);
    EXPECT_EQ(MidiLinkDeviceRecord(2), 9);
    EXPECT_EQ(MidiLinkDocumentDeviceByte(), 0x42);
}

// How mido reads a saved file (read_smf.py).
std::string readBack(const fs::path& path, int offset)
{
    const std::string command = std::string(ORVANTA_PYTHON) + " " + ORVANTA_READ_SMF + " '" +
                                path.string() + "' " + std::to_string(offset);
    // pclose runs when the pointer goes out of scope. If the pipe cannot be opened the loop is
    // skipped and the empty result fails the caller's comparison.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string output;
    char buffer[256];
    while (pipe != nullptr && fgets(buffer, sizeof buffer, pipe.get()) != nullptr)
        output += buffer;
    return output;
}

TEST_F(MidiBridgeTest, SavesOfEveryKindAreReadByMido)
{
    std::random_device random;
    // The random number in the name keeps runs that share the temporary folder out of each other's
    // files.
    const fs::path folder =
        fs::temp_directory_path() / ("orvanta-bridge-" + std::to_string(random()));
    fs::create_directories(folder);
    BindWithSong("test-multichannel-chords-3.mid");
    ScoreHeader* h = Score().header;
    ScoreContext* c = Score().context;
    struct Row {
        int kind;
        const char* file;
        int offset;
        const char* expected;
    };
    // Format 0 merges the song into one track and format 1 keeps three, with the same 24 notes.
    // The RIFF kinds are read from byte 20, past the five four-byte fields that stand before the
    // MIDI data.
    const Row rows[] = {
        {kSmfFormat0, "a.mid", 0, "format 0 tracks 1 notes 24\n"},
        {kSmfFormat1, "b.mid", 0, "format 1 tracks 3 notes 24\n"},
        {kSmfRiffFormat0, "c.rmi", 20, "format 0 tracks 1 notes 24\n"},
        {kSmfRiffFormat1, "d.rmi", 20, "format 1 tracks 3 notes 24\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        EXPECT_EQ(MidiLinkSaveMidiFile(h, c, (folder / row.file).string(), row.kind), 1);
        EXPECT_EQ(readBack(folder / row.file, row.offset), row.expected);
    }
    // A folder that does not exist: the write fails and says so.
    const std::size_t shown = m_Box.Calls().size();
    // Saving does not create the missing folder; it returns 0 and shows exactly one more message
    // box.
    EXPECT_EQ(MidiLinkSaveMidiFile(h, c, (folder / "missing" / "e.mid").string(), kSmfFormat1), 0);
    EXPECT_FALSE(fs::exists(folder / "missing"));
    EXPECT_EQ(m_Box.Calls().size(), shown + 1);
    // The checks above use EXPECT, not ASSERT, so a failed one still gets to this cleanup.
    fs::remove_all(folder);
    TestScore unbound;
    EXPECT_EQ(MidiLinkSaveMidiFile(unbound.header, unbound.context, "x.mid", kSmfFormat1), 0);
}

TEST_F(MidiBridgeTest, ThruTakesTheThruChannelAndTheOutputMask)
{
    CMidDoc* doc = Bind(Score());
    doc->m_dwOutputMask = 0b110;
    // The 3 is the channel that the expected messages carry in the low half of their status byte.
    MidiThruSetTarget(1, 3);
    m_LinkTimer.m_aSent.clear();
    MidiThru(0x00403C90); // note-on, channel 0
    MidiThru(0x000000F8); // clock: a system message keeps its status
    MidiThru(0x00004BC5); // program change on channel 5
    // The status is the lowest byte: 0x90 becomes 0x93 and 0xC5 becomes 0xC3, while 0xF8 has no
    // channel and stays. The data bytes are unchanged, the top byte is 0x7F, and the mask is the
    // document's.
    EXPECT_EQ(m_LinkTimer.m_aSent, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{
                                       {0x7F403C93, 0b110},
                                       {0x7F0000F8, 0b110},
                                       {0x7F004BC3, 0b110},
                                   }));

    // Without a document the stored output devices, 0 taken as 1.
    MidiLinkRemoveDoc(Score().header);
    ASSERT_EQ(GetCurrentMidiDoc(), nullptr);
    for (const std::uint32_t stored : {0b1010u, 0u}) {
        ASSERT_TRUE(WriteMidiDeviceMasks({1, stored}));
        // Published after each write, so that the message below goes out with the masks just
        // stored.
        PublishMidiThruTarget();
        m_LinkTimer.m_aSent.clear();
        MidiThru(0x00403C91);
        EXPECT_EQ(m_LinkTimer.m_aSent, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{
                                           {0x7F403C91, stored == 0 ? 1u : stored}}));
    }
}

TEST_F(MidiBridgeTest, TransportOfABoundDocument)
{
    CMidDoc* doc = BindWithSong("test-c-major-scale.mid");
    ScoreHeader* h = Score().header;
    ScoreContext* c = Score().context;
    const std::int32_t second = doc->GetMeasureTable().GetMeasureStart(1);
    // The same call starts and pauses. This one plays from the second measure; the next finds the
    // document playing and pauses it, although it names position 0.
    ASSERT_EQ(MidiLinkPlayPauseAt(h, c, second), 1);
    EXPECT_EQ(MidiLinkIsPlaying(h, c), 1);
    EXPECT_EQ(MidiLinkCanStop(h, c), 1);
    EXPECT_EQ(MidiLinkCanChooseDevices(h, c), 0);

    ASSERT_EQ(MidiLinkPlayPauseAt(h, c, 0), 1);
    EXPECT_EQ(MidiLinkIsPlaying(h, c), 0) << "paused";
    EXPECT_EQ(MidiLinkCanStop(h, c), 1);
    EXPECT_EQ(MidiLinkCanPlayPause(h, c), 1);
    // Paused still counts as active, and stopping stays possible; only the stop further down ends
    // both.
    EXPECT_EQ(MidiLinkIsCurrentActive(), 1);
    EXPECT_EQ(MidiLinkPauseCurrent(), 0) << "paused already";
    EXPECT_EQ(MidiLinkResumeCurrent(), 1);

    ASSERT_EQ(MidiLinkStop(h, c), 1);
    EXPECT_EQ(MidiLinkCanStop(h, c), 0);
    EXPECT_EQ(MidiLinkIsCurrentActive(), 0);
    // After a stop there is no play position, which INT_MAX stands for.
    EXPECT_EQ(doc->m_nPlayPosition, INT_MAX);
    EXPECT_EQ(doc->m_nBusy, 0);
}

// An edit in the score view pauses a document that plays and marks it paused
// by the edit; one that does not play is left alone, and playing again
// clears the mark.
TEST_F(MidiBridgeTest, AnEditPausesOnlyAPlayingDocument)
{
    BindWithSong("test-c-major-scale.mid");
    ScoreHeader* h = Score().header;
    ScoreContext* c = Score().context;
    // Stopping a bound document that does not play still returns 1, unlike the 0 for an unbound
    // score.
    ASSERT_EQ(MidiLinkStop(h, c), 1);
    EXPECT_EQ(MidiLinkPauseForEdit(h, c), 0) << "idle";
    EXPECT_FALSE(MidiLinkPausedByEdit());
    ASSERT_EQ(MidiLinkPlayPauseAt(h, c, 0), 1);
    ASSERT_EQ(MidiLinkIsPlaying(h, c), 1);
    EXPECT_EQ(MidiLinkPauseForEdit(h, c), 1);
    EXPECT_EQ(MidiLinkIsPlaying(h, c), 0) << "paused";
    EXPECT_TRUE(MidiLinkPausedByEdit());
    // Since play and pause share one toggle, a second edit could start the music again; the call
    // must see the pause and leave both state and mark alone.
    EXPECT_EQ(MidiLinkPauseForEdit(h, c), 0) << "paused already: not played again";
    EXPECT_EQ(MidiLinkIsPlaying(h, c), 0);
    EXPECT_TRUE(MidiLinkPausedByEdit());
    ASSERT_EQ(MidiLinkPlayPauseAt(h, c, 0), 1) << "played on";
    EXPECT_FALSE(MidiLinkPausedByEdit());
    ASSERT_EQ(MidiLinkStop(h, c), 1);
    MidiLinkRemoveDoc(h);
    EXPECT_EQ(MidiLinkPauseForEdit(h, c), 0) << "unbound";
}

// Each of these calls returns 0 without a binding and, unlike the start of a rebuild, does not
// make one.
TEST_F(MidiBridgeTest, UnboundOperationsFail)
{
    ScoreHeader* h = Score().header;
    ScoreContext* c = Score().context;
    EXPECT_EQ(MidiLinkPlayPauseAt(h, c, 0), 0);
    EXPECT_EQ(MidiLinkCanPlay(h, c), 0);
    EXPECT_EQ(MidiLinkStop(h, c), 0);
    EXPECT_EQ(MidiLinkRewind(h, c), 0);
    EXPECT_EQ(MidiLinkSetLoop(h, c, 1), 0);
    EXPECT_EQ(MidiLinkRebuildBarMap(h, c), 0);
    EXPECT_EQ(MidiLinkToggleConsole(h, c, 0), 0);
    EXPECT_EQ(MidiLinkMidiDevices(h, c), 0);
    EXPECT_EQ(MidiLinkSetEditRecording(h, c, 1), 0);
    EXPECT_EQ(MidiLinkFind(h, nullptr), nullptr) << "nothing above binds";
}

TEST_F(MidiBridgeTest, LoopConsoleAndEditRecordingOfABoundDocument)
{
    CMidDoc* doc = Bind(Score());
    ScoreHeader* h = Score().header;
    ScoreContext* c = Score().context;
    EXPECT_EQ(MidiLinkSetLoop(h, c, 1), 1);
    EXPECT_EQ(MidiLinkGetLoop(h, c), 1);
    EXPECT_EQ(MidiLinkToggleConsole(h, c, 0), 1);
    EXPECT_EQ(MidiLinkIsConsoleShown(h, c, 0), 1);
    EXPECT_EQ(MidiLinkToggleConsole(h, c, 0), 1);
    EXPECT_EQ(MidiLinkIsConsoleShown(h, c, 0), 0);
    // Set directly to give a known state. The two calls below return the state before the change:
    // 1 when switching off, then 0 when switching on.
    doc->m_bEditRecording = true;
    EXPECT_EQ(MidiLinkSetEditRecording(h, c, 0), 1);
    EXPECT_EQ(MidiLinkSetEditRecording(h, c, 1), 0);
    EXPECT_EQ(MidiLinkCanPlay(h, c), 1);
    EXPECT_EQ(MidiLinkIsPlaying(h, c), 0);
    EXPECT_EQ(MidiLinkCanStop(h, c), 0);
}

// Changing edit recording ends a sounding preview note 400 ms later through
// the frames, returning at once; a note already stopped, or already ended
// that way, is not stopped again.
TEST_F(MidiBridgeTest, EditRecordingEndsTheSoundingPreviewNoteLater)
{
    CMidDoc* doc = Bind(Score());
    ScoreHeader* h = Score().header;
    ScoreContext* c = Score().context;
    // Bit 2 is the only output, and its index is the first number of the later stop expected
    // below: output 2, then the note's 5 and 64, then the delay of 400.
    doc->m_dwOutputMask = 0b100;
    ASSERT_EQ(MidiLinkStartNote(5, 64, 100), 1);
    MidiLinkSetEditRecording(h, c, 1);
    EXPECT_EQ(m_Frames.m_aLaterStops, (std::vector<LaterStop>{{2, 5, 64, 400}}));
    MidiLinkSetEditRecording(h, c, 0);
    // The list is not cleared, so a size still at 1 means that the second change added no stop.
    EXPECT_EQ(m_Frames.m_aLaterStops.size(), 1U) << "the note was already ended";

    ASSERT_EQ(MidiLinkStartNote(1, 60, 90), 1);
    MidiLinkStopNote(1, 60);
    MidiLinkSetEditRecording(h, c, 1);
    EXPECT_EQ(m_Frames.m_aLaterStops.size(), 1U) << "the note was stopped by hand";
}

} // namespace
