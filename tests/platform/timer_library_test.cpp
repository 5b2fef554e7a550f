// The timer library's clock, rings and messages on the virtual clock: each
// record leaves at the time its tick and the rate in force give it, and the
// library posts one message of each kind until the program frees its arm.

#include "platform/timer_clock.h"
#include "platform/timer_dll.h"
#include "support/scripted_message_box.h"
#include "timer_fixture.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <string>
#include <system_error>
#include <thread>
#include <vector>

using platform::RingRecord;

namespace
{

constexpr std::int64_t kMs = 1'000'000;

struct TimedRecord {
    std::int32_t nTick;
    std::uint32_t dwMessage;
};

struct TimingRow {
    const char* szName;
    std::vector<std::uint32_t> aCommands; // sent before the start
    std::vector<TimedRecord> aRecords;
    // The time each note-on leaves, in nanoseconds after the start.
    std::vector<std::int64_t> aExpected;
};

} // namespace

using TimerClockTest = TimerFixture;

TEST_F(TimerClockTest, RecordsLeaveExactlyAtTheirTicks)
{
    const TimingRow rows[] = {
        {"time base 192",
         {0x87000000u | 192u << 8},
         {{0, NoteOn(0, 0, 60)}, {1, NoteOn(0, 0, 61)}, {96, NoteOn(0, 0, 62)},
          {192, NoteOn(0, 0, 63)}, {1000, NoteOn(0, 0, 64)}},
         // A tick lasts 1000 / 192 ms; a record leaves at the first
         // nanosecond its tick has come.
         {0, 5'208'334, 500 * kMs, 1000 * kMs, 5'208'333'334}},
        {"time base 1000",
         {0x87000000u | 1000u << 8},
         {{0, NoteOn(0, 0, 60)}, {1, NoteOn(0, 0, 61)}, {250, NoteOn(0, 0, 62)},
          {60'000, NoteOn(0, 0, 63)}},
         {0, 1 * kMs, 250 * kMs, 60'000 * kMs}},
        {"after a tempo record",
         // 384 whole-note ticks at 192 a second; at tick 96 a quarter of
         // 250,000 us makes the time base 384 * 10^6 / 10^6 = 384.
         {0x88000000u | 384u << 8, 0x87000000u | 192u << 8},
         {{0, NoteOn(0, 0, 60)}, {96, 0x89000000u | 250'000u}, {96, NoteOn(0, 0, 61)},
          {192, NoteOn(0, 0, 62)}, {384, NoteOn(0, 0, 63)}},
         {0, 500 * kMs, 750 * kMs, 1250 * kMs}},
        {"a tempo of 0 counts as 500,000 us",
         {0x88000000u | 384u << 8, 0x87000000u | 1000u << 8},
         {{0, 0x89000000u}, {192, NoteOn(0, 0, 60)}},
         {1000 * kMs}},
        {"a jump mark changes no tempo",
         {0x87000000u | 1000u << 8},
         {{10, 0x89000001u}, {20, NoteOn(0, 0, 60)}},
         {20 * kMs}},
        {"an SMPTE time base ignores tempo records",
         {0x87000000u | 100u << 8 | 1u},
         {{0, 0x89000000u | 100'000u}, {50, NoteOn(0, 0, 60)}},
         {500 * kMs}},
    };
    for (const TimingRow& row : rows) {
        SCOPED_TRACE(row.szName);
        for (std::uint32_t command : row.aCommands)
            Library().MidiMessage(command, 0);
        Output(0).Clear();
        const std::int64_t start = m_pClock->Now();
        const std::uint32_t ring = NewRing();
        for (const TimedRecord& record : row.aRecords)
            Put(ring, record.nTick, record.dwMessage);
        Start(ring);
        Settle();
        std::vector<std::int64_t> times;
        for (const RecordedMidiMessage& sent : Output(0).Messages()) {
            if ((sent.dwMessage & 0xF0) == 0x90)
                times.push_back(sent.nTime - start);
        }
        EXPECT_EQ(times, row.aExpected);
        Library().StopTimer();
        Library().FreeCircularBuffer(ring);
    }
}

TEST_F(TimerClockTest, PositionRecordMovesTheReportedSongPosition)
{
    Library().MidiMessage(0x87000000u | 1000u << 8, 0);
    const std::uint32_t ring = NewRing();
    Put(ring, 100, 0x96000000u | 5000u);
    // A program change 50 ticks after the jump reports the song position.
    Put(ring, 150, 0x00000500u | 0xC3u);
    Start(ring);
    Settle();
    const std::vector<PostedMessage> programs = Posted(platform::kTimerProgram);
    ASSERT_EQ(programs.size(), 1u);
    EXPECT_EQ(programs[0].wParam, 0x003u << 8 | 5u);
    EXPECT_EQ(programs[0].lParam, 5050);

    // The position message of the next step, 1 ms on, says the same.
    Library().SetPending_WM_PERIOD(ring, 0);
    Settle();
    const std::vector<PostedMessage> positions = Posted(platform::kTimerPosition);
    ASSERT_EQ(positions.size(), 1u);
    EXPECT_EQ(positions[0].lParam, 5051);
}

TEST_F(TimerClockTest, StartRecordPlacesTheClockAndFirstStartUsesTheStartTick)
{
    Library().MidiMessage(0x87000000u | 1000u << 8, 0);
    // The clock starts at the measure's start tick 400; the start record
    // places it at the position 430 at once, without a lead-in.
    std::uint32_t ring = NewRing(100, 430);
    Put(ring, 440, NoteOn(0, 0, 60));
    Start(ring, 400);
    Settle();
    ASSERT_EQ(Output(0).Messages().size(), 1u);
    EXPECT_EQ(Output(0).Messages()[0].nTime, 10 * kMs);
    Library().StopTimer();
    Library().FreeCircularBuffer(ring);

    // Without a start record the clock of a new ring starts at the start
    // tick; a prepared clock starts where GoToTime placed it.
    Output(0).Clear();
    std::int64_t start = m_pClock->Now();
    ring = Library().AllocCircularBuffer(100);
    Put(ring, 250, NoteOn(0, 0, 61));
    Start(ring, 200);
    Settle();
    ASSERT_EQ(Output(0).Messages().size(), 1u);
    EXPECT_EQ(Output(0).Messages()[0].nTime - start, 50 * kMs);
    Library().StopTimer();
    Library().FreeCircularBuffer(ring);

    Output(0).Clear();
    start = m_pClock->Now();
    ring = Library().AllocCircularBuffer(100);
    Put(ring, 520, NoteOn(0, 0, 62));
    EXPECT_EQ(Library().SetTimerData(1, 0, 0, 0, 0, &m_Window, ring, 0, 1), 1);
    EXPECT_EQ(Library().GoToTime(500, &m_Window, ring, 1), 1);
    Settle();
    EXPECT_TRUE(Output(0).Messages().empty()) << "a prepared clock stays stopped";
    Start(ring, 0);
    Settle();
    ASSERT_EQ(Output(0).Messages().size(), 1u);
    EXPECT_EQ(Output(0).Messages()[0].nTime - start, 20 * kMs);
}

TEST_F(TimerClockTest, PausedClockResumesAtItsTick)
{
    Library().MidiMessage(0x87000000u | 1000u << 8, 0);
    const std::uint32_t ring = NewRing(100, 0);
    Put(ring, 100, NoteOn(0, 0, 60));
    Library().SetPending_WM_PERIOD(ring, 1);
    Library().SetPending_WM_TAKENEVENT(ring, 1);
    Start(ring);
    Settle();
    Library().StopTimer();
    // Time passes while paused; the clock resumes at tick 100, not at the
    // start tick 0 it was first given.
    m_pClock->Advance(5000 * kMs);
    const std::int64_t resumed = m_pClock->Now();
    Put(ring, 130, NoteOn(0, 0, 61));
    Start(ring, 0);
    Settle();
    const std::vector<RecordedMidiMessage> sent = Output(0).Messages();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].nTime, 100 * kMs);
    EXPECT_EQ(sent[1].nTime - resumed, 30 * kMs);
}

TEST_F(TimerClockTest, BackwardRingPlaysBackwardMessagesAsTheClockCountsDown)
{
    Library().MidiMessage(0x87000000u | 1000u << 8, 0);
    const std::uint32_t ring = Library().AllocCircularBuffer(100);
    EXPECT_EQ(Library().CBufGetDir(ring), 1);
    EXPECT_EQ(Library().ChangeDir(ring), -1);
    const RingRecord start{1000, 0x80000000u, 0x80000000u, -1, -1};
    const RingRecord note{990, NoteOn(0, 0, 60), NoteOff(0, 0, 60), 0x01000007, 0x01000008};
    Library().PutEvent(ring, &start);
    Library().PutEvent(ring, &note);
    Start(ring);
    Settle();
    const std::vector<RecordedMidiMessage> sent = Output(0).Messages();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].dwMessage, NoteOff(0, 0, 60) & 0xFFFFFF);
    EXPECT_EQ(sent[0].nTime, 10 * kMs);
    const std::vector<PostedMessage> taken = Posted(platform::kTimerTaken);
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].lParam, 0x01000008);
}

TEST_F(TimerClockTest, OneMessageWaitsPerArm)
{
    Library().MidiMessage(0x87000000u | 1000u << 8, 0);
    const std::uint32_t ring = NewRing();
    for (int i = 1; i <= 5; ++i)
        Put(ring, i, NoteOn(0, 0, 60 + i), 0x01000000 + i);
    Start(ring);
    Settle();
    // The first keyed record takes the taken arm; the four after it and the
    // empty ring post nothing while it is held. The first step, 1 ms on,
    // posts the position once.
    EXPECT_EQ(Posted(), (std::vector<PostedMessage>{{platform::kTimerTaken, 0, 0x01000001},
                                                    {platform::kTimerPosition, 0, 1}}));
    EXPECT_EQ(Library().IsPending_WM_TAKENEVENT(ring), 1);
    EXPECT_EQ(Library().IsPending_WM_PERIOD(ring), 1);
    EXPECT_EQ(Output(0).Messages().size(), 5u);

    // Each time the taken arm is freed, the next record played while it
    // was held is reported, oldest first; then the empty ring.
    for (int i = 2; i <= 5; ++i) {
        Library().SetPending_WM_TAKENEVENT(ring, 0);
        Settle();
        EXPECT_EQ(Posted(), (std::vector<PostedMessage>{{platform::kTimerTaken, 0, 0x01000000 + i}}));
    }
    Library().SetPending_WM_TAKENEVENT(ring, 0);
    Settle();
    EXPECT_EQ(Posted(), (std::vector<PostedMessage>{{platform::kTimerRingLow, 0, 0}}));

    // Freed, the position arm reports the next step after the last record.
    Library().SetPending_WM_PERIOD(ring, 0);
    Settle();
    EXPECT_EQ(Posted(), (std::vector<PostedMessage>{{platform::kTimerPosition, 0, 6}}));
}

// A note that ends where the next starts: both records play in one pass,
// and the start, held while the end's message waits, is still reported. Of
// more records than the ring holds back, the newest are kept; a stop drops
// them.
TEST_F(TimerClockTest, RecordsPlayedWhileTheTakenArmIsHeldAreReportedInTurn)
{
    struct Row {
        const char* name;
        int records;
        bool stopped;  // the clock stops before the arm is freed
        std::vector<std::int32_t> reported;
    };
    std::vector<std::int32_t> newest{0x01000001};
    for (int i = 70 - platform::CTimerRing::kHeldTaken + 1; i <= 70; ++i)
        newest.push_back(0x01000000 + i);
    const Row rows[] = {
        {"an end and a start at one tick", 2, false, {0x01000001, 0x01000002}},
        {"seventy at one tick: the first and the newest 64", 70, false, newest},
        {"a stop drops what was held", 2, true, {0x01000001}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::uint32_t ring = NewRing();
        for (int i = 1; i <= row.records; ++i)
            Put(ring, 1, i % 2 == 1 ? NoteOff(0, 0, 60) : NoteOn(0, 0, 60), 0x01000000 + i);
        Start(ring);
        Settle();
        std::vector<std::int32_t> reported;
        for (const PostedMessage& message : Posted(platform::kTimerTaken))
            reported.push_back(message.lParam);
        if (row.stopped)
            Library().StopTimer();
        for (int free = 0; free <= platform::CTimerRing::kHeldTaken; ++free) {
            Library().SetPending_WM_TAKENEVENT(ring, 0);
            Settle();
            for (const PostedMessage& message : Posted(platform::kTimerTaken))
                reported.push_back(message.lParam);
        }
        EXPECT_EQ(reported, row.reported);
        Library().StopTimer();
        Library().FreeCircularBuffer(ring);
        Posted();
    }
}

TEST_F(TimerClockTest, TakenMessageCarriesWhatIsNoMidiMessage)
{
    const std::uint32_t ring = NewRing();
    Library().SetPending_WM_PERIOD(ring, 1);
    // A lyric record carries its verse number in place of a message.
    Put(ring, 10, 2u, 0x02000011);
    Start(ring);
    Settle();
    EXPECT_EQ(Posted(platform::kTimerTaken),
              (std::vector<PostedMessage>{{platform::kTimerTaken, 2, 0x02000011}}));
    EXPECT_TRUE(Output(0).Messages().empty()) << "a verse number is not sent";

    // Stopped while the next record goes in and the arm is freed, so that
    // the empty ring is not reported in between.
    Library().StopTimer();
    Put(ring, 20, NoteOn(0, 1, 64), 0x02000012);
    Library().SetPending_WM_TAKENEVENT(ring, 0);
    Library().StartTimer(1, 0, 0, 0, 0, &m_Window, ring, 0, 0b111);
    Settle();
    EXPECT_EQ(Posted(platform::kTimerTaken),
              (std::vector<PostedMessage>{{platform::kTimerTaken, 0, 0x02000012}}));
}

TEST_F(TimerClockTest, RingFallingToAQuarterIsReportedOnce)
{
    const std::uint32_t ring = Library().AllocCircularBuffer(8);
    Library().SetPending_WM_PERIOD(ring, 1);
    for (int i = 0; i < 8; ++i)
        Put(ring, i * 10, NoteOn(0, 0, 60));
    EXPECT_EQ(Library().IsBufFull(ring), 1);
    Start(ring);
    Settle();
    // From 8 records to 2 the ring crosses a quarter: one 0x508, which takes
    // the arm, so the empty ring after it posts nothing.
    EXPECT_EQ(Posted(), (std::vector<PostedMessage>{{platform::kTimerRingLow, 0, 0}}));
    EXPECT_EQ(Output(0).Messages().size(), 8u);
    Library().SetPending_WM_TAKENEVENT(ring, 0);
    Settle();
    EXPECT_EQ(Posted(), (std::vector<PostedMessage>{{platform::kTimerRingLow, 0, 0}}));
    Library().StopTimer();

    // A small ring never filled above its quarter (a sounded note) reports
    // only once it is empty, after its last record.
    Output(1).Clear();
    const std::uint32_t tone = Library().AllocCircularBuffer(platform::CTimerRing::kToneCapacity);
    Library().SetPending_WM_PERIOD(tone, 1);
    Put(tone, 0, 0x80000000u);
    Put(tone, 0, NoteOn(1, 0, 60));
    Put(tone, 48, NoteOff(1, 0, 60));
    Start(tone);
    Settle();
    EXPECT_EQ(Posted(), (std::vector<PostedMessage>{{platform::kTimerRingLow, 0, 0}}));
    EXPECT_EQ(Output(1).Messages().size(), 2u);
}

TEST_F(TimerClockTest, TempoAndTimeSignatureRecordsArePosted)
{
    const std::uint32_t ring = NewRing();
    Library().SetPending_WM_PERIOD(ring, 1);
    Put(ring, 0, 0x89000001u);
    Put(ring, 0, 0x89000000u | 400'000u);
    Put(ring, 0, 0x93000000u | 3u << 16 | 2u << 8 | 8u);
    Start(ring);
    Settle();
    EXPECT_EQ(Posted(), (std::vector<PostedMessage>{
                            {platform::kTimerTempo, 0x100, 400'000},
                            {platform::kTimerTempo, 0x200, static_cast<std::int32_t>(0x93030208)},
                            {platform::kTimerRingLow, 0, 0}}));
}

TEST_F(TimerClockTest, ChannelValuesOfPlayedRecordsArePosted)
{
    const std::uint32_t ring = NewRing();
    Library().SetPending_WM_PERIOD(ring, 1);
    Library().SetPending_WM_TAKENEVENT(ring, 1);
    Put(ring, 0, 2u << 24 | 0x1900u | 0xC4u);           // program 25, port 2 channel 4
    Put(ring, 0, 1u << 24 | 90u << 16 | 0x0700u | 0xB1u); // volume 90, port 1 channel 1
    Put(ring, 0, 1u << 24 | 20u << 16 | 0x0A00u | 0xB1u); // pan 20
    Put(ring, 0, 1u << 24 | 20u << 16 | 0x0B00u | 0xB1u); // expression: not posted
    Start(ring);
    Settle();
    EXPECT_EQ(Posted(), (std::vector<PostedMessage>{{platform::kTimerProgram, 0x24u << 8 | 25u, 0},
                                                    {platform::kTimerVolume, 0x11u << 8 | 90u, 0},
                                                    {platform::kTimerPan, 0x11u << 8 | 20u, 0}}));
}

using TimerRingTest = TimerFixture;

TEST_F(TimerRingTest, RingIsFullAt4096)
{
    const std::uint32_t ring = Library().AllocCircularBuffer(platform::CTimerRing::kPlayerCapacity);
    EXPECT_EQ(Library().IsBufEmpty(ring), 1);
    RingRecord last;
    EXPECT_EQ(Library().GetLastPutEvent(ring, &last), 0) << "nothing put yet";
    EXPECT_EQ(Library().GetNextTime(ring), INT32_MAX);
    for (int i = 0; i < 4096; ++i)
        Put(ring, i, NoteOn(0, 0, 60), i);
    EXPECT_EQ(Library().IsBufFull(ring), 1);
    const RingRecord more{5000, NoteOn(0, 0, 61), NoteOn(0, 0, 61), 1, 1};
    EXPECT_EQ(Library().PutEvent(ring, &more), 0) << "the 4097th record is refused";
    EXPECT_EQ(Library().GetLastPutTime(ring), 4095);
    ASSERT_EQ(Library().GetLastPutEvent(ring, &last), 1);
    EXPECT_EQ(last.nForwardKey, 4095);

    RingRecord first;
    ASSERT_EQ(Library().GetEvent(ring, &first), 1);
    EXPECT_EQ(first.nTick, 0);
    EXPECT_EQ(Library().GetNextTime(ring), 1);
    EXPECT_EQ(Library().IsBufFull(ring), 0);
    EXPECT_EQ(Library().PutEvent(ring, &more), 1) << "room again after one left";
}

TEST_F(TimerRingTest, RefusedCapacitiesAndMissingRings)
{
    EXPECT_EQ(Library().AllocCircularBuffer(0), 0u);
    EXPECT_EQ(Library().AllocCircularBuffer(platform::CTimerRing::kMaxCapacity + 1), 0u);
    const RingRecord record{};
    EXPECT_EQ(Library().PutEvent(99, &record), 0);
    EXPECT_EQ(Library().IsBufEmpty(99), 1);
    EXPECT_EQ(Library().StartTimer(1, 0, 0, 0, 0, &m_Window, 99, 0, 1), 0);
    EXPECT_EQ(Library().FreeCircularBuffer(99), 0);
    EXPECT_EQ(Library().CBufGetDir(99), 0);
    EXPECT_EQ(Library().SetPending_WM_TAKENEVENT(99, 0), 0);

    // A freed ring is gone for every entry point.
    const std::uint32_t ring = NewRing();
    EXPECT_EQ(Library().FreeCircularBuffer(ring), 1);
    EXPECT_EQ(Library().FreeCircularBuffer(ring), 0);
    EXPECT_EQ(Library().StartTimer(1, 0, 0, 0, 0, &m_Window, ring, 0, 1), 0);
    EXPECT_EQ(Library().GetLastPutTime(ring), INT32_MAX);
}

namespace
{

std::thread refuseThread(std::function<void()> /*body*/)
{
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
}

} // namespace

TEST(TimerDllTest, LoadFailsOnlyWhenItsThreadCannotStart)
{
    ScriptedMessageBox box;
    platform::TimerLibrarySetup refused;
    refused.pStartThread = refuseThread;
    EXPECT_EQ(platform::LoadTimerDll(true, std::move(refused)), 0);
    EXPECT_EQ(platform::GetTimerLibrary(), nullptr);
    ASSERT_EQ(box.Calls().size(), 1u);
    EXPECT_EQ(box.Calls()[0].Text(), "Error during loading file: Vaviv3.dll");
    EXPECT_EQ(box.Calls()[0].icon, platform::MsgIcon::Error);
    EXPECT_FALSE(box.Calls()[0].detail.empty()) << "the system's reason goes below the text";

    platform::TimerLibrarySetup silent;
    silent.pStartThread = refuseThread;
    EXPECT_EQ(platform::LoadTimerDll(false, std::move(silent)), 0);
    EXPECT_EQ(box.Calls().size(), 1u) << "without report nothing is shown";

    platform::TimerLibrarySetup working;
    working.pClock = std::make_unique<CVirtualTimerClock>();
    EXPECT_EQ(platform::LoadTimerDll(true, std::move(working)), 1);
    ASSERT_NE(platform::GetTimerLibrary(), nullptr);
    EXPECT_EQ(platform::GetTimerLibrary()->CountOutputPorts(), 0);
    platform::UnloadTimerDll();
    EXPECT_EQ(platform::GetTimerLibrary(), nullptr);
    platform::UnloadTimerDll();
}

TEST(SteadyTimerClock, TheClockThreadRunsRealTimeWherePermittedButWhatItStartsDoesNot)
{
    // The program's clock asks for the real-time policy as its thread
    // starts; refused (no right to it) the thread keeps the normal one.
    // Either way a thread it starts (an output's own) runs time-shared.
    platform::CSteadyTimerClock clock;
    int policy = -1;
    int priority = -1;
    int startedPolicy = -1;
    std::thread clockThread([&] {
        clock.ThreadStarted();
        policy = sched_getscheduler(0) & ~SCHED_RESET_ON_FORK;
        sched_param param{};
        sched_getparam(0, &param);
        priority = param.sched_priority;
        std::thread started([&] { startedPolicy = sched_getscheduler(0); });
        started.join();
    });
    clockThread.join();
    if (policy == SCHED_FIFO) {
        EXPECT_EQ(priority, 10);
    } else {
        EXPECT_EQ(policy, SCHED_OTHER);
    }
    EXPECT_EQ(startedPolicy, SCHED_OTHER);
}
