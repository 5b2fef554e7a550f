// The player and the transport on the virtual clock: what reaches the
// recording outputs and when, what the ring holds, and the states.

#include "midi/playback/player_clock.h"
#include "midi/sequence/measure_table.h"
#include "platform/timer_ring.h"
#include "player_fixture.h"

#include <algorithm>
#include <climits>
#include <thread>

namespace
{

// The clocks count in nanoseconds: a million make a millisecond.
constexpr std::int64_t kMillisecond = 1'000'000;

// The notification code is the second argument of a Notify call; the first is not looked at.
int countNotifications(const RecordingControls& controls, int code)
{
    const std::vector<ControlCall> calls = controls.Of("Notify");
    return static_cast<int>(std::count_if(calls.begin(), calls.end(), [&](const ControlCall& call) {
        return call.aArgs[1] == code;
    }));
}

// Takes every record out of a ring whose clock is stopped.
std::vector<platform::RingRecord> takeAll(platform::CTimerLibrary& library, std::uint32_t ring)
{
    std::vector<platform::RingRecord> records;
    platform::RingRecord record;
    // GetEvent hands out one record at a time and returns 0 once the ring is empty. With a running
    // clock the library would be taking records as well.
    while (library.GetEvent(ring, &record) != 0)
        records.push_back(record);
    return records;
}

} // namespace

TEST(PlayerClockTest, TimesFromTheTimeBaseAndTheMeter)
{
    struct Row {
        const char* name;
        int timeBase;
        std::int32_t periodTicks, measureTicks;
        int numerator, denominatorPower;
        // In milliseconds: the timer period, the measure, the beat and the MIDI clock. For 4/4 at
        // 192 ticks a second, 1000 / 192 gives 5, 384 ticks last 2000, a quarter of that is 500,
        // and 24 clocks to the beat give 500 / 24 = 20. An eighth has 12 clocks: 250 / 12 = 20
        // again. Fractions are cut off.
        PlayerClockTimes expected;
    };
    const Row rows[] = {
        {"4/4 of 384 ticks at 192 a second", 192, 1, 384, 4, 2, {5, 2000, 500, 20}},
        {"6/8 of 288 ticks at 192 a second", 192, 1, 288, 6, 3, {5, 1500, 250, 20}},
        // Above 1000 ticks a second one tick is under a millisecond: the
        // period is kept at 1 ms so that the clock still steps.
        {"a period below 1 ms", 2000, 1, 384, 4, 2, {1, 192, 48, 2}},
        {"a denominator power past 5 counts one clock a beat", 192, 1, 384, 4, 7, {5, 2000, 500, 500}},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(ComputePlayerClockTimes(row.timeBase, row.periodTicks, row.measureTicks,
                                          row.numerator, row.denominatorPower),
                  row.expected)
            << row.name;
    }
}

class MidiPlayerTest : public PlayerFixture
{
};

TEST_F(MidiPlayerTest, ScaleLeavesOnTheBeatOnTheVirtualClock)
{
    const std::unique_ptr<CMidDoc> doc = MakePlayingDoc();
    ASSERT_TRUE(doc->OpenMidiFile(Fixture("test-c-major-scale.mid"), false));
    EXPECT_FALSE(doc->IsActive()) << "a load leaves the player stopped";
    // What the load itself sent must not be counted among the notes.
    m_apOutputs[0]->Clear();

    doc->RealtimePlay();
    EXPECT_TRUE(doc->GetPlayer().IsPlaying());
    EXPECT_FALSE(doc->CanStartPlay());
    ASSERT_TRUE(Pump(*doc));

    const std::vector<std::int64_t> times = NoteOnTimes();
    ASSERT_EQ(times.size(), 8u);
    // The notes are 96 ticks apart, which is 500 ms at 192 ticks a second. Times are taken from
    // the first note, so the delay before it does not matter.
    for (std::size_t i = 0; i < times.size(); ++i)
        EXPECT_EQ(times[i] - times[0], static_cast<std::int64_t>(i) * 500 * kMillisecond) << i;
    EXPECT_FALSE(doc->IsActive()) << "the end of the song stops the player";
    // INT_MAX is the play position of a player that is stopped.
    EXPECT_EQ(doc->m_nPlayPosition, INT_MAX);
    EXPECT_EQ(countNotifications(m_Controls, 17), 2) << "the load's stop and the end's";
}

TEST_F(MidiPlayerTest, ScaleOnTheRealClockLeavesInOrderAndNeverEarly)
{
    // The library on the steady clock: only order and earliness are checked
    // (a loaded machine may be late; the benchmark measures by how much).
    // The last three notes keep the run short.
    auto clock = std::make_unique<platform::CSteadyTimerClock>();
    // The reference, like the recorder pointer below, is taken before the object moves into the
    // library. It stays valid as long as the library lives, which is declared ahead of the
    // document and so outlives it.
    const platform::CSteadyTimerClock& steady = *clock;
    auto output = std::make_unique<CRecordingMidiOutput>(steady, "Real");
    CRecordingMidiOutput* recorder = output.get();
    platform::TimerLibrarySetup setup;
    setup.pClock = std::move(clock);
    setup.aPorts[0] = std::move(output);
    platform::CTimerLibrary library(std::move(setup));
    ASSERT_TRUE(library.InitializeDll());
    MidDocServices services;
    services.pTimer = &library;
    services.pWindow = &m_Window;
    CMidDoc doc(services);
    ASSERT_TRUE(doc.OpenMidiFile(Fixture("test-c-major-scale.mid"), false));
    recorder->Clear();
    // 480 / 96 = 5, so five notes of the scale are skipped and A, B and C remain.
    doc.m_nPlayPosition = 480;
    // Read before the start, so that it cannot lie after it: a note that leaves on time is then
    // not taken for an early one.
    const std::int64_t started = steady.Now();
    doc.PlayFrom(false, false);
    // This loop stands in for a window's message loop. The player stops when the end message is
    // handed to the document, so without the draining it would not end.
    while (doc.IsActive()) {
        for (const PostedMessage& message : m_Window.Drain())
            HandTimerMessage(doc, message);
        std::this_thread::yield();
    }
    std::vector<std::int64_t> onsets;
    std::vector<int> notes;
    for (const RecordedMidiMessage& message : recorder->Messages()) {
        // A note-on with velocity 0 is a note-off in MIDI and is left out. The mask 0xF0 takes off
        // the channel.
        if ((message.dwMessage & 0xF0) == 0x90 && ((message.dwMessage >> 16) & 0x7F) != 0) {
            onsets.push_back(message.nTime - started);
            notes.push_back(static_cast<int>((message.dwMessage >> 8) & 0x7F));
        }
    }
    ASSERT_EQ(notes, (std::vector<int>{69, 71, 72}));
    // Note i is due i beats after the start: the ticks 480, 576 and 672 are 0, 500 and 1000 ms
    // away.
    for (std::size_t i = 0; i < onsets.size(); ++i)
        EXPECT_GE(onsets[i], static_cast<std::int64_t>(i) * 500 * kMillisecond) << i;
}

TEST_F(MidiPlayerTest, StartInsideAMeasurePlaysFromThePosition)
{
    const std::unique_ptr<CMidDoc> doc = MakePlayingDoc();
    ASSERT_TRUE(doc->OpenMidiFile(Fixture("test-c-major-scale.mid"), false));
    m_apOutputs[0]->Clear();
    // Tick 240 lies in the first measure (0..384), in the third note.
    doc->m_nPlayPosition = 240;
    // With true the ring is filled but its clock stays stopped, which is what lets the test take
    // the records out itself.
    doc->PlayFrom(true, false);
    ASSERT_TRUE(doc->IsActive());
    EXPECT_TRUE(doc->GetPlayer().IsPaused()) << "prepared";
    const std::vector<platform::RingRecord> prepared =
        takeAll(*m_pLibrary, doc->GetPlayer().GetRing());
    ASSERT_FALSE(prepared.empty());
    EXPECT_NE(prepared.front().dwForward, CMidiPlayer::kStartRecord) << "a prepare puts none";
    // The cursor stands at the position: the first record is the first
    // event after it (E's note-off and F's note-on at 288).
    EXPECT_EQ(prepared.front().nTick, 288);
    doc->Stop();

    // Stop left the position at INT_MAX, so it has to be set again.
    doc->m_nPlayPosition = 240;
    doc->PlayFrom(false, false);
    ASSERT_TRUE(Pump(*doc));
    const std::vector<std::int64_t> times = NoteOnTimes();
    // The start record sets the clock at 240: the note of tick 288 leaves
    // 48 ticks (250 ms) after the start, and the notes before 240 never.
    ASSERT_EQ(times.size(), 5u);
    const std::vector<RecordedMidiMessage> sent = m_apOutputs[0]->Messages();
    const auto firstOn = std::find_if(sent.begin(), sent.end(), [](const RecordedMidiMessage& m) {
        return (m.dwMessage & 0xF0) == 0x90 && ((m.dwMessage >> 16) & 0x7F) != 0;
    });
    EXPECT_EQ((firstOn->dwMessage >> 8) & 0x7F, 65u) << "F, the note at tick 288";
    for (std::size_t i = 1; i < times.size(); ++i)
        EXPECT_EQ(times[i] - times[i - 1], 500 * kMillisecond);
}

TEST_F(MidiPlayerTest, EmptySongStopsAtOnce)
{
    const std::unique_ptr<CMidDoc> doc = MakePlayingDoc();
    // Creating the document may have notified the controls; the counts below are for the start
    // alone.
    m_Controls.m_aCalls.clear();
    doc->RealtimePlay();
    EXPECT_FALSE(doc->IsActive());
    // A ring number of 0 means that the player has no ring.
    EXPECT_EQ(doc->GetPlayer().GetRing(), 0u);
    EXPECT_GE(countNotifications(m_Controls, 12), 1);
    EXPECT_EQ(countNotifications(m_Controls, 17), 1);
    EXPECT_TRUE(doc->CanStartPlay());
}

// The player is only prepared, so nothing leaves the ring while the feeds are counted.
TEST_F(MidiPlayerTest, FeedsAHundredRecordsAtMostUntilTheRingIsFull)
{
    const std::unique_ptr<CMidDoc> doc = MakePlayingDoc();
    ASSERT_TRUE(doc->OpenMidiFile(Song("long.mid"), false));
    doc->PlayFrom(true, false);
    ASSERT_TRUE(doc->IsActive());
    const std::uint32_t ring = doc->GetPlayer().GetRing();
    CMidiPlayer& player = doc->GetPlayer();
    // The start's feed, then thirty-nine more: 4,000 records; the next one
    // fills the ring at 4096.
    for (int feed = 0; feed < 39; ++feed)
        EXPECT_EQ(player.Feed(), 1);
    EXPECT_EQ(m_pLibrary->IsBufFull(ring), 0);
    // There is room for 96 records, not a hundred, yet the feed still returns 1: IsBufFull tells a
    // full ring, the result of Feed does not.
    EXPECT_EQ(player.Feed(), 1);
    EXPECT_NE(m_pLibrary->IsBufFull(ring), 0);
    const std::vector<platform::RingRecord> records = takeAll(*m_pLibrary, ring);
    EXPECT_EQ(records.size(), static_cast<std::size_t>(platform::CTimerRing::kPlayerCapacity));
    // Events may share a tick; the strict comparison accepts equal neighbours and fails only on a
    // step back.
    EXPECT_TRUE(std::is_sorted(records.begin(), records.end(),
                               [](const platform::RingRecord& a, const platform::RingRecord& b) {
                                   return a.nTick < b.nTick;
                               }));
    // Emptied, one feed puts a hundred and no more.
    EXPECT_EQ(player.Feed(), 1);
    EXPECT_EQ(takeAll(*m_pLibrary, ring).size(), 100u);
    doc->Stop();
}

TEST_F(MidiPlayerTest, ReversedRingReFindsTheLastRecordByItsKey)
{
    const std::unique_ptr<CMidDoc> doc = MakePlayingDoc();
    ASSERT_TRUE(doc->OpenMidiFile(Song("long.mid"), false));
    doc->PlayFrom(true, false);
    const std::uint32_t ring = doc->GetPlayer().GetRing();
    const std::vector<platform::RingRecord> forward = takeAll(*m_pLibrary, ring);
    const std::size_t n = forward.size();
    // The checks below look back to the third record from the end.
    ASSERT_GE(n, 90u);

    // The ring is empty by now, so the player has only the key of the last record it put to find
    // its place among the events.
    m_pLibrary->ChangeDir(ring);
    EXPECT_EQ(doc->GetPlayer().Feed(), 1);
    const std::vector<platform::RingRecord> backward = takeAll(*m_pLibrary, ring);
    ASSERT_GE(backward.size(), 2u);
    // The last record put forward is found again and passed: going back
    // starts at the one before it.
    EXPECT_EQ(backward[0].nForwardKey, forward[n - 2].nForwardKey);
    EXPECT_EQ(backward[1].nForwardKey, forward[n - 3].nForwardKey);
    EXPECT_GT(forward[n - 1].nTick, backward[0].nTick);
    doc->Stop();
}

TEST_F(MidiPlayerTest, LyricOfTheSecondPassCarriesVerseTwo)
{
    const std::unique_ptr<CMidDoc> doc = MakePlayingDoc();
    ASSERT_TRUE(doc->OpenMidiFile(Song("lyrics.mid"), false));
    CMeasureTable& table = doc->GetMeasureTable();
    ASSERT_GE(table.GetCount(), 1);
    // The first measure is repeated: it plays twice before the second.
    table.GetRow(0)->m_bRepeatFlags = kRepeatEnd;
    doc->PlayFrom(true, false);
    const std::uint32_t ring = doc->GetPlayer().GetRing();
    std::vector<platform::RingRecord> records;
    // Each round empties the ring before it feeds, so the first round reads the records of the
    // start. Those of the fourth feed are left in the ring.
    for (int feed = 0; feed < 4; ++feed) {
        const std::vector<platform::RingRecord> taken = takeAll(*m_pLibrary, ring);
        records.insert(records.end(), taken.begin(), taken.end());
        doc->GetPlayer().Feed();
    }
    std::vector<std::uint32_t> verses;
    std::vector<std::int32_t> jumps;
    for (const platform::RingRecord& record : records) {
        // A MIDI status byte is 0x80 or more, so a smaller value is no message to send: for a
        // lyric it is the verse number. Records with key -1 are passed over.
        if (record.dwForward < 0x80 && record.nForwardKey != -1)
            verses.push_back(record.dwForward);
        // The top byte 0x96 marks a jump. Its tick is 384, the length of the first measure,
        // because the clock runs on through a repeat instead of going back to 0.
        if ((record.dwForward >> 24) == 0x96)
            jumps.push_back(record.nTick);
    }
    EXPECT_EQ(verses, (std::vector<std::uint32_t>{1, 2}));
    ASSERT_EQ(jumps.size(), 1u);
    EXPECT_EQ(jumps[0], 384) << "the second pass comes after the first on the clock";
    doc->Stop();
}

TEST_F(MidiPlayerTest, LoopStopsOnceAndStartsAgainAtTheRangeStart)
{
    const std::unique_ptr<CMidDoc> doc = MakePlayingDoc();
    ASSERT_TRUE(doc->OpenMidiFile(Fixture("test-c-major-scale.mid"), false));
    // The second measure (the last four notes) in a loop.
    doc->m_nPlayRangeStart = 384;
    doc->m_nPlayRangeEnd = 767;
    doc->SetLoop(true);
    m_apOutputs[0]->Clear();
    // The load's own stop is dropped here, so the count of 17 below is that of the loop.
    m_Controls.m_aCalls.clear();
    doc->RealtimePlay();
    // A loop does not end by itself, so the pump gets a condition: five notes are the four of one
    // pass and the first of the next.
    ASSERT_TRUE(Pump(*doc, [&] { return NoteOnTimes().size() >= 5; }));
    const std::vector<std::uint32_t> words = m_apOutputs[0]->Words();
    std::vector<int> notes;
    for (std::uint32_t word : words) {
        if ((word & 0xF0) == 0x90 && ((word >> 16) & 0x7F) != 0)
            notes.push_back(static_cast<int>((word >> 8) & 0x7F));
    }
    ASSERT_GE(notes.size(), 5u);
    // The pump may run past the fifth note, so the rest is cut off before comparing.
    notes.resize(5);
    EXPECT_EQ(notes, (std::vector<int>{67, 69, 71, 72, 67}));
    EXPECT_EQ(countNotifications(m_Controls, 17), 1) << "one stop at the range end";
    EXPECT_TRUE(doc->GetPlayer().IsPlaying());
    doc->Stop();
    EXPECT_FALSE(doc->IsActive());
}

TEST_F(MidiPlayerTest, ToneRingEndsOnTheLowMessageAndPositionsChangeNothing)
{
    const std::unique_ptr<CMidDoc> doc = MakePlayingDoc();
    // The test allocates and fills this ring itself; it is not fed from the song.
    const std::uint32_t ring = m_pLibrary->AllocCircularBuffer(platform::CTimerRing::kToneCapacity);
    const platform::RingRecord on{0, 0x00643C90, 0x00643C90, -1, -1};
    const platform::RingRecord off{300, 0x00003C80, 0x00003C80, -1, -1};
    m_pLibrary->PutEvent(ring, &on);
    m_pLibrary->PutEvent(ring, &off);
    // Set before the ring is played; the stop at the end puts it back to false.
    doc->GetPlayer().m_bToneMode = true;
    doc->GetPlayer().PlayToneRing(doc->GetSequence(), ring, 0, 1);
    ASSERT_TRUE(Pump(*doc));
    EXPECT_EQ(doc->GetPlayer().GetRing(), 0u) << "0x508 stopped the tone";
    EXPECT_FALSE(doc->GetPlayer().m_bToneMode);
    EXPECT_EQ(doc->m_nPlayPosition, INT_MAX) << "its position messages changed nothing";
    const std::vector<std::int64_t> times = NoteOnTimes();
    ASSERT_EQ(times.size(), 1u);
    const std::vector<RecordedMidiMessage> sent = m_apOutputs[0]->Messages();
    const auto noteOff = std::find_if(sent.begin(), sent.end(), [](const RecordedMidiMessage& m) {
        return (m.dwMessage & 0xF0) == 0x80;
    });
    ASSERT_NE(noteOff, sent.end());
    // The note-off was put at tick 300 and leaves 300 ms later. The time base of a song has no
    // part in it: at 192 ticks a second it would be 1562 ms.
    EXPECT_EQ(noteOff->nTime - times[0], 300 * kMillisecond) << "tone ticks are milliseconds";
}

// A paused player still counts as active; only a stop ends that. PlayPause and RealtimePlay both
// start a stopped player, pause a playing one and resume a paused one, as the steps show in turn.
TEST_F(MidiPlayerTest, TransportStates)
{
    const std::unique_ptr<CMidDoc> doc = MakePlayingDoc();
    ASSERT_TRUE(doc->OpenMidiFile(Song("long.mid"), false));
    EXPECT_TRUE(doc->CanPlay());
    EXPECT_FALSE(doc->IsActive());

    doc->PlayPause(false);
    EXPECT_TRUE(doc->GetPlayer().IsPlaying());
    doc->PlayPause(false);
    EXPECT_TRUE(doc->IsActive());
    EXPECT_TRUE(doc->GetPlayer().IsPaused());
    doc->RealtimePlay();
    EXPECT_TRUE(doc->GetPlayer().IsPlaying()) << "paused resumes";
    doc->RealtimePlay();
    EXPECT_TRUE(doc->GetPlayer().IsPaused());
    doc->Stop();
    EXPECT_FALSE(doc->IsActive());
    EXPECT_EQ(doc->m_nPlayPosition, INT_MAX);

    // Called on a stopped player, this does not merely move the position: it leaves the player
    // active and paused at the start.
    doc->Rewind();
    EXPECT_TRUE(doc->IsActive()) << "rewound and prepared";
    EXPECT_TRUE(doc->GetPlayer().IsPaused());
    doc->StopPlayer();
    EXPECT_FALSE(doc->IsActive());
}

TEST_F(MidiPlayerTest, RelocateKeepsThePausedStateWithinTheRange)
{
    const std::unique_ptr<CMidDoc> doc = MakePlayingDoc();
    ASSERT_TRUE(doc->OpenMidiFile(Song("long.mid"), false));
    // The range ends at tick 9600. The first move, to 4800, lies inside it; the second, to 19200,
    // does not.
    doc->m_nPlayRangeEnd = 96 * 100;
    doc->PlayFrom(true, false);
    doc->GetPlayer().Relocate(96 * 50);
    EXPECT_TRUE(doc->GetPlayer().IsPaused());
    const std::vector<platform::RingRecord> records =
        takeAll(*m_pLibrary, doc->GetPlayer().GetRing());
    ASSERT_FALSE(records.empty());
    // An event exactly at the new position is included, and nothing from before the move is left
    // in the ring.
    EXPECT_EQ(records.front().nTick, 96 * 50);
    // Read after the first move, so that the comparison judges the second alone.
    const std::uint32_t ring = doc->GetPlayer().GetRing();
    doc->GetPlayer().Relocate(96 * 200);
    EXPECT_EQ(doc->GetPlayer().GetRing(), ring) << "past the range end: ignored";
    doc->Stop();
}

TEST_F(MidiPlayerTest, MissingRingFailsTheStartCleanly)
{
    platform::TimerLibrarySetup setup;
    auto clock = std::make_unique<CVirtualTimerClock>();
    CVirtualTimerClock& virtualClock = *clock;
    setup.pClock = std::move(clock);
    auto output = std::make_unique<CRecordingMidiOutput>(virtualClock, "Port 0");
    CRecordingMidiOutput* recorder = output.get();
    setup.aPorts[0] = std::move(output);
    // With a single ring allowed and taken below, the player's own allocation has to fail.
    setup.nMaxRings = 1;
    platform::CTimerLibrary library(std::move(setup));
    ASSERT_TRUE(library.InitializeDll());
    // Another ring takes the only one there may be.
    ASSERT_NE(library.AllocCircularBuffer(10), 0u);
    MidDocServices services;
    services.pTimer = &library;
    services.pControls = &m_Controls;
    services.pWindow = &m_Window;
    CMidDoc doc(services);
    // Loading needs no ring, so it succeeds; the shortage shows only at the start.
    ASSERT_TRUE(doc.OpenMidiFile(Fixture("test-c-major-scale.mid"), false));
    m_Controls.m_aCalls.clear();
    recorder->Clear();
    doc.RealtimePlay();
    EXPECT_FALSE(doc.IsActive());
    EXPECT_EQ(doc.GetPlayer().GetRing(), 0u);
    // A failed start still tells the controls once that the player is stopped, posts nothing to
    // the window and leaves the position at INT_MAX.
    EXPECT_EQ(countNotifications(m_Controls, 17), 1);
    EXPECT_TRUE(m_Window.Drain().empty());
    EXPECT_EQ(doc.m_nPlayPosition, INT_MAX);
}

TEST_F(MidiPlayerTest, TempoAndChannelMessages)
{
    const std::unique_ptr<CMidDoc> doc = MakePlayingDoc();
    // 120 a minute: 384 whole-note ticks make 192 a second; a tempo of 0
    // counts as 500,000 instead of dividing by zero.
    struct Row {
        const char* name;
        std::int32_t tempo;
        std::uint16_t timeBase;
    } const rows[] = {{"120 a minute", 500000, 192}, {"60 a minute", 1000000, 96}, {"zero", 0, 192}};
    for (const Row& row : rows) {
        // The tempo is in microseconds a quarter, and a quarter has 384 / 4 = 96 ticks: 96 *
        // 1,000,000 / 500,000 = 192 a second, and half that at 1,000,000.
        doc->OnTempoMessage(0x100, row.tempo);
        EXPECT_EQ(doc->m_wTimeBase, row.timeBase) << row.name;
    }
    // The meter is packed in bytes: 0x03 is the numerator and 0x02 the power of two of the
    // denominator, so this is 3/4.
    doc->OnTempoMessage(0x200, 0x00030200);
    EXPECT_EQ(doc->m_bNumerator, 3);
    EXPECT_EQ(doc->m_bDenominatorPower, 2);

    // The channel key stands above the low byte, which holds the value. The first argument chooses
    // the setting: 1 is the volume, 0 the program.
    doc->OnChannelValueMessage(1, 0x012 << 8 | 90, 777);
    EXPECT_EQ(doc->m_aChannelSettings[0x012].bVolume, 90);
    EXPECT_EQ(doc->m_nPlayPosition, 777);
    // The next channel message goes to key 0x034 in place of the 0x012 it carries, and uses the
    // stored key up.
    doc->SetMessageKey(0x034);
    doc->OnChannelValueMessage(0, 0x012 << 8 | 5, 0);
    EXPECT_EQ(doc->m_aChannelSettings[0x034].bProgram, 5) << "the stored key wins once";
    EXPECT_EQ(doc->m_wMessageKey, CMidDoc::kNoKey);
}
