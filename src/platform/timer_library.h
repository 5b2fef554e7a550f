#pragma once
// The timer library: MIDI output, the playback clock and the rings of timed
// records, behind the entry points the MIDI side calls by name.
//
// One clock thread plays the records of one ring: each record leaves when
// the clock reaches its tick, its message goes to the output port in the
// message's top byte (timer_outputs.h), and the library posts what happened
// to the window given with the start (messages below). An idle or paused
// clock blocks; every entry point may be called from any thread, and the
// state the clock thread shares is guarded by one lock.
//
// Timing. A tick lasts 1000 / time base milliseconds. Command 0x87 sets the
// time base (ticks per second); a tempo record sets it to whole-note ticks x
// 10^6 / (4 x microseconds per quarter) (0 counts as 500,000), the
// whole-note ticks coming from command 0x88, except while the time base is
// SMPTE, which a tempo does not change. A new rate takes over at the tick
// where it comes, so times do not drift. The clock's tick keeps counting
// through pauses; a start record (0x80000000) places it at the record's tick
// and plays at once, GoToTime places a stopped clock, and a clock started on
// a ring it has not played yet starts at the start tick. A position record
// (0x96000000 | tick) says that the song jumped there: the song position
// that the messages report is the clock's tick minus that jump.
//
// Messages to the window:
//   0x506 at every clock step (the start's period) while its arm is free:
//         wParam 0, lParam the song position.
//   0x507 after a record whose key (forward or backward, as the ring plays)
//         is not -1: wParam the record's message when it is no MIDI message
//         (a lyric's verse), else 0; lParam the key. Posted while the taken
//         arm is free; a record played while it is held waits in the ring
//         (the last 64) and is posted when the program frees the arm;
//         stopping the clock drops those.
//   0x508 when the ring falls to a quarter of its capacity, or is empty,
//         while the taken arm is free.
//   0x50B after a tempo record (wParam 0x100, lParam microseconds per
//         quarter) or a time signature (wParam 0x200, lParam its word).
//   0x50C, 0x50D, 0x50E after a program change, controller 7 or controller
//         10 that a record played: wParam key << 8 | value, lParam the song
//         position.
// Posting takes the arm of its kind until the program frees it
// (SetPending_...(ring, 0)), so at most one of each waits at a time. The
// window's Post is called with the library's state locked: it may only
// queue the message.

#include "platform/message_target.h"
#include "platform/timer_clock.h"
#include "platform/timer_outputs.h"
#include "platform/timer_ring.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace platform
{

enum TimerMessage : std::uint32_t {
    kTimerPosition = 0x506,
    kTimerTaken = 0x507,
    kTimerRingLow = 0x508,
    kTimerTempo = 0x50B,
    kTimerProgram = 0x50C,
    kTimerVolume = 0x50D,
    kTimerPan = 0x50E,
};

// Starts a thread running `body`; raises std::system_error when it cannot.
using TimerThreadStart = std::thread (*)(std::function<void()> body);

struct TimerLibrarySetup {
    // Null: the steady clock.
    std::unique_ptr<ITimerClock> pClock;
    // Null entries: no device on that port.
    TimerOutputPorts aPorts;
    // Null: std::thread.
    TimerThreadStart pStartThread = nullptr;
    // The most rings that may exist at once; 0: as many as memory allows.
    std::size_t nMaxRings = 0;
};

class CTimerLibrary
{
public:
    explicit CTimerLibrary(TimerLibrarySetup setup = {});
    // Ends the clock thread (BeforeFreeDll) and closes the outputs.
    ~CTimerLibrary();
    CTimerLibrary(const CTimerLibrary&) = delete;
    CTimerLibrary& operator=(const CTimerLibrary&) = delete;

    // Starts the clock thread. False, with the system's reason in `reason`,
    // when the thread cannot start; the library is then of no use.
    bool InitializeDll(std::string* reason = nullptr);
    // Stops the clock and ends its thread.
    void BeforeFreeDll();

    // --- The clock ----------------------------------------------------------
    // Both take the clock step (`periodMs`, 0 counting as 1), the meter
    // (bar, beat and MIDI clock lengths in ms, for a metronome this library
    // does not sound), the start tick, the window, the ring to play, a flags
    // word (0) and the output mask. SetTimerData leaves the clock stopped
    // there; StartTimer runs it. Both return 1, 0 for a ring that does not
    // exist.
    int SetTimerData(std::int32_t periodMs, std::int32_t barMs, std::int32_t beatMs,
                     std::int32_t clockMs, std::int32_t startTick, IMessageTarget* window,
                     std::uint32_t ring, std::uint32_t flags, std::uint32_t outputMask);
    int StartTimer(std::int32_t periodMs, std::int32_t barMs, std::int32_t beatMs,
                   std::int32_t clockMs, std::int32_t startTick, IMessageTarget* window,
                   std::uint32_t ring, std::uint32_t flags, std::uint32_t outputMask);
    int StopTimer();
    // Places the stopped clock at `tick` for `ring`. Returns 1, 0 for a ring
    // that does not exist.
    int GoToTime(std::int32_t tick, IMessageTarget* window, std::uint32_t ring, int flag);

    // --- The outputs --------------------------------------------------------
    int EnableSound(std::uint32_t outputMask);
    int DisableSound();
    // Sound or end one note at once, through its key's state.
    int StartNote(int port, int channel, int note, int velocity);
    int StopNote(int port, int channel, int note);
    // A message sent at once (top byte 0..31: the port), MIDI thru (0x7F,
    // `second` the port mask) or a command (0x81..0x9D). Returns 1, 0 for a
    // word the library does not know.
    int MidiMessage(std::uint32_t word, std::uint32_t second);
    // Nothing is recorded: MIDI input serves thru only. Both return 0.
    int StartRecord();
    int StopRecord();

    // --- Rings --------------------------------------------------------------
    // A new ring of `capacity` records (1..65536); its handle, 0 when the
    // capacity is refused or no ring can be made (memory, the ring limit).
    std::uint32_t AllocCircularBuffer(int capacity);
    // Frees a ring; a clock playing it stops. Returns 1, 0 for no such ring.
    int FreeCircularBuffer(std::uint32_t ring);
    int IsBufFull(std::uint32_t ring);
    int IsBufEmpty(std::uint32_t ring);
    // Copies the record into the ring; 0 when the ring is full or missing.
    int PutEvent(std::uint32_t ring, const RingRecord* record);
    // Takes the next record out of the ring, as the clock would; 0 when
    // there is none.
    int GetEvent(std::uint32_t ring, RingRecord* record);
    // The tick of the next record and of the record put last; INT32_MAX
    // when there is none.
    std::int32_t GetNextTime(std::uint32_t ring);
    std::int32_t GetLastPutTime(std::uint32_t ring);
    // Non-zero, with the record put last, when one has been put.
    int GetLastPutEvent(std::uint32_t ring, RingRecord* record);
    // The direction: above 0 forward, below 0 backward. ChangeDir reverses
    // it; both setters return the new direction, 0 for no such ring.
    int ChangeDir(std::uint32_t ring);
    int CBufGetDir(std::uint32_t ring);
    int CBufSetDir(std::uint32_t ring, int direction);

    // --- Message arms: non-zero while a message of the kind waits -----------
    int IsPending_WM_PERIOD(std::uint32_t ring);
    int IsPending_WM_TAKENEVENT(std::uint32_t ring);
    int IsPending_WM_INPUTEVENT(std::uint32_t ring);
    int SetPending_WM_PERIOD(std::uint32_t ring, int pending);
    int SetPending_WM_TAKENEVENT(std::uint32_t ring, int pending);
    int SetPending_WM_INPUTEVENT(std::uint32_t ring, int pending);

    // --- What the library keeps, for the program's lists and its tests -----
    int CountOutputPorts() const;
    std::string OutputPortName(int port) const;
    // Whether the port's device sets its left and right volumes apart.
    bool OutputPortHasSideVolumes(int port) const;
    // Why the port's device did not open; empty when it did.
    std::string OutputPortError(int port) const;
    bool IsPortOpen(int port) const;
    std::uint8_t GetKeyFlags(int key) const;
    int GetTransposition(int key) const;
    int GetGeneralTransposition() const;
    // The left (`right` false) or right volume of a port (commands
    // 0x83..0x85).
    int GetPortVolume(int port, bool right) const;
    // The last play-bar setting (command 0x9D, its lower 24 bits).
    std::uint32_t GetPlayBarSetting() const;
    // The processor time the clock thread has used.
    std::chrono::nanoseconds ClockThreadCpuTime() const;

private:
    void Run();
    // Plays what is due at `now`, posts what follows, and returns when the
    // clock must look again (kNever: only when woken).
    std::int64_t Step(std::int64_t now);
    void Play(const RingRecord& record, CTimerRing& ring, std::int64_t at);
    void Post(std::uint32_t message, std::uint32_t wParam, std::int32_t lParam);
    void PostChannelValue(std::uint32_t word, std::int64_t at);

    int Prepare(std::int32_t periodMs, std::int32_t startTick, IMessageTarget* window,
                std::uint32_t ring);
    // The clock's tick at time `t`, and the time it reaches `tick`.
    std::int64_t TickAt(std::int64_t t) const;
    std::int64_t TimeOfTick(std::int64_t tick) const;
    std::int64_t SongPositionAt(std::int64_t t) const { return TickAt(t) - m_nPositionDelta; }
    // Starts counting from (`at`, its tick) at a new rate: `num` / `den`
    // nanoseconds a tick.
    void SetRate(std::int64_t at, std::int64_t num, std::int64_t den);
    void SetTempo(std::uint32_t microseconds, std::int64_t at);
    int Direction() const;
    CTimerRing* Ring(std::uint32_t handle) const;
    // Runs `change` on the shared state and wakes the clock thread.
    template <typename Change> auto Changing(Change change);
    // Runs `look` on the shared state.
    template <typename Look> auto Looking(Look look) const;

    mutable std::mutex m_Mutex;
    std::unique_ptr<ITimerClock> m_pClock;
    TimerThreadStart m_pStartThread;
    CTimerOutputs m_Outputs;
    std::map<std::uint32_t, std::unique_ptr<CTimerRing>> m_Rings;
    std::size_t m_nMaxRings = 0;
    std::uint32_t m_nNextRing = 1;

    bool m_bQuit = false;
    bool m_bRunning = false;
    IMessageTarget* m_pWindow = nullptr;
    std::uint32_t m_hRing = 0;
    // The ring whose playback the clock's tick belongs to.
    std::uint32_t m_hPlacedRing = 0;
    // The clock stood at m_nAnchorTick at m_tAnchor and counts on from there
    // at m_nRateNum / m_nRateDen nanoseconds a tick.
    std::int64_t m_tAnchor = 0;
    std::int64_t m_nAnchorTick = 0;
    std::int64_t m_nRateNum = 1'000'000'000;
    std::int64_t m_nRateDen = 192;
    std::int64_t m_nWholeNoteTicks = 384;
    bool m_bSmpte = false;
    std::int64_t m_nPositionDelta = 0;
    std::int64_t m_tPeriod = 1'000'000;
    std::int64_t m_tNextStep = 0;
    std::uint32_t m_dwPlayBarSetting = 0;

    std::thread m_Thread;
    std::thread::native_handle_type m_hThread{};
};

} // namespace platform
