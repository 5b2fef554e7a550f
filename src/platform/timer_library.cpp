/*
 * Plays timed records from rings against a clock and posts what happened to a window. Run, on its
 * own thread, calls Step, which plays the due records through Play and returns the next time to
 * look. Entry points change the same state under m_Mutex through Changing, which also wakes that
 * thread to work out its deadline again, or read it through Looking. Time rests on an anchor (a
 * tick and the moment it was reached) and a rate, from which TickAt and TimeOfTick derive the
 * rest. While the clock runs, the anchor must be settled before rate, direction or running state
 * changes.
 */
#include "platform/timer_library.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <ctime>
#include <new>
#include <pthread.h>
#include <sys/prctl.h>
#include <system_error>
#include <utility>

namespace platform
{

namespace
{

constexpr std::uint32_t kStartRecord = 0x80000000;
// Shares its top byte with the tempo records, so Play must tell it apart; read as a tempo it would
// mean 1 microsecond a quarter.
constexpr std::uint32_t kJumpMark = 0x89000001;
constexpr std::uint32_t kTopTempo = 0x89;
constexpr std::uint32_t kTopTimeSignature = 0x93;
constexpr std::uint32_t kTopPosition = 0x96;
constexpr std::uint32_t kDefaultTempo = 500000;
constexpr std::int64_t kNanosPerSecond = 1'000'000'000;
constexpr std::int64_t kNanosPerMilli = 1'000'000;

std::thread startStdThread(std::function<void()> body)
{
    return std::thread(std::move(body));
}

// a * b / c rounded down or up, for a, b, c >= 0 and c > 0.
std::int64_t scaleDown(std::int64_t a, std::int64_t b, std::int64_t c)
{
    // Both functions multiply in 128 bits: at the slowest tempo, 0xFFFFFF, the rate's numerator is
    // about 6.7 x 10^10, and 200 million ticks times that no longer fit a signed 64-bit number.
    return static_cast<std::int64_t>(static_cast<__int128>(a) * b / c);
}

std::int64_t scaleUp(std::int64_t a, std::int64_t b, std::int64_t c)
{
    return static_cast<std::int64_t>((static_cast<__int128>(a) * b + (c - 1)) / c);
}

// The port is in the top byte and the status in the lowest, whose high bit must be set: 0x00403C90
// is port 0, status 0x90, data 0x3C and 0x40.
bool isMidiMessage(std::uint32_t word)
{
    return (word >> 24) < static_cast<std::uint32_t>(kTimerPorts) && (word & 0x80) != 0;
}

} // namespace

// The change must return a value, since its result is kept across the Wake. The mutex is not
// recursive, so a change may use private helpers such as Prepare or Ring but must not call an
// entry point that locks. With its deduced return type, the template has to be defined above its
// first use.
template <typename Change> auto CTimerLibrary::Changing(Change change)
{
    const std::lock_guard lock(m_Mutex);
    auto result = change();
    m_pClock->Wake();
    return result;
}

// The result is returned by value and made before the lock is released, so it stays valid while
// the clock thread goes on.
template <typename Look> auto CTimerLibrary::Looking(Look look) const
{
    const std::lock_guard lock(m_Mutex);
    return look();
}

CTimerLibrary::CTimerLibrary(TimerLibrarySetup setup)
    : m_pClock(setup.pClock != nullptr ? std::move(setup.pClock)
                                       : std::make_unique<CSteadyTimerClock>()),
      m_pStartThread(setup.pStartThread != nullptr ? setup.pStartThread : startStdThread),
      m_Outputs(std::move(setup.aPorts)), m_nMaxRings(setup.nMaxRings)
{
}

CTimerLibrary::~CTimerLibrary()
{
    // The thread uses the members, so it must be joined before they are destroyed; destroying a
    // joinable std::thread would also end the program.
    BeforeFreeDll();
}

bool CTimerLibrary::InitializeDll(std::string* reason)
{
    if (m_Thread.joinable())
        return true;
    {
        const std::lock_guard lock(m_Mutex);
        // Cleared before the thread starts; after an earlier BeforeFreeDll the new Run would
        // otherwise leave its loop at once.
        m_bQuit = false;
    }
    try {
        m_Thread = m_pStartThread([this] { Run(); });
        // Kept apart because std::thread::native_handle is not const, while ClockThreadCpuTime is.
        m_hThread = m_Thread.native_handle();
    } catch (const std::system_error& error) {
        if (reason != nullptr)
            *reason = error.what();
        return false;
    }
    return true;
}

// The lock covers only the inner block: the thread needs the mutex to come back from WaitUntil and
// see m_bQuit, so joining with it held would deadlock. A second call finds nothing to join, which
// lets the destructor repeat it.
void CTimerLibrary::BeforeFreeDll()
{
    {
        const std::lock_guard lock(m_Mutex);
        m_bQuit = true;
        m_bRunning = false;
        m_pClock->Wake();
    }
    if (m_Thread.joinable())
        m_Thread.join();
}

// ---- The clock thread -------------------------------------------------------------

void CTimerLibrary::Run()
{
    // The thread sleeps until the next record's time: ask the kernel not to
    // wake it later than that to group wake-ups (its default slack is 50 us).
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    m_pClock->ThreadStarted();
    std::unique_lock lock(m_Mutex);
    while (!m_bQuit) {
        // The deadline is worked out anew on each pass, so a spurious or early wake only costs one
        // more look.
        const std::int64_t deadline = m_bRunning ? Step(m_pClock->Now()) : ITimerClock::kNever;
        if (m_bQuit)
            break;
        m_pClock->WaitUntil(lock, deadline);
    }
}

// Records come before the position report, so that a tempo, start or jump due now already counts
// in the position posted.
std::int64_t CTimerLibrary::Step(std::int64_t now)
{
    std::int64_t deadline = ITimerClock::kNever;
    CTimerRing* ring = Ring(m_hRing);
    if (ring != nullptr) {
        while (const RingRecord* front = ring->Front()) {
            const bool forward = ring->m_nDirection > 0;
            const std::uint32_t message = forward ? front->dwForward : front->dwBackward;
            // Worked out again for each record, because the one before may have moved the anchor
            // or changed the rate. A start record is due at once whatever its tick.
            const std::int64_t due = message == kStartRecord ? now : TimeOfTick(front->nTick);
            if (due > now) {
                deadline = due;
                break;
            }
            RingRecord record;
            ring->Take(record);
            // Play gets the time the record was due, not the time it was reached: a tempo due at
            // 1,000,000 ns and handled at 1,200,000 counts from 1,000,000, so lateness does not
            // add up.
            Play(record, *ring, due);
        }
        // An empty ring is reported again whenever the taken arm is found free, a low one only
        // until m_bLowReported is set. The report takes the same arm as a played record.
        if (m_pWindow != nullptr && !ring->m_bTakenPending &&
            (ring->IsEmpty() || (ring->IsLow() && !ring->m_bLowReported))) {
            ring->m_bTakenPending = true;
            ring->m_bLowReported = true;
            Post(kTimerRingLow, 0, 0);
        }
    }

    if (now >= m_tNextStep) {
        if (ring != nullptr && m_pWindow != nullptr && !ring->m_bPeriodPending) {
            ring->m_bPeriodPending = true;
            // The position is that of the step's planned time, so a late wake does not shift it.
            Post(kTimerPosition, 0, static_cast<std::int32_t>(SongPositionAt(m_tNextStep)));
        }
        // Missed steps are skipped, not made up for: with a period of 10 ms, a step due at 20 and
        // now at 47, (27 / 10 + 1) * 10 adds 30 and the next step is at 50, which is after now.
        m_tNextStep += ((now - m_tNextStep) / m_tPeriod + 1) * m_tPeriod;
    }
    // While the arm is held there is no position to post, so steps do not wake the thread; freeing
    // the arm goes through Changing, whose wake brings them back into the deadline.
    if (ring != nullptr && m_pWindow != nullptr && !ring->m_bPeriodPending)
        deadline = std::min(deadline, m_tNextStep);
    return deadline;
}

// A record carries a message and a key for each direction, and the ring's present direction picks
// the pair. `at` is the due time, on which new anchors and reported positions are based.
void CTimerLibrary::Play(const RingRecord& record, CTimerRing& ring, std::int64_t at)
{
    const bool forward = ring.m_nDirection > 0;
    const std::uint32_t message = forward ? record.dwForward : record.dwBackward;
    const std::int32_t key = forward ? record.nForwardKey : record.nBackwardKey;
    const std::uint32_t top = message >> 24;
    const bool midi = isMidiMessage(message);

    if (message == kStartRecord) {
        m_tAnchor = at;
        m_nAnchorTick = record.nTick;
        // An earlier jump is forgotten, so the song position equals the clock's tick again.
        m_nPositionDelta = 0;
    } else if (top == kTopPosition) {
        // With the clock at tick 960, the record 0x96000180 (tick 384) gives a delta of 576; at
        // tick 970 SongPositionAt then returns 394.
        m_nPositionDelta = TickAt(at) - static_cast<std::int64_t>(message & 0xFFFFFF);
    } else if (top == kTopTempo) {
        if (message != kJumpMark)
            SetTempo(message & 0xFFFFFF, at);
    } else if (top == kTopTimeSignature) {
        Post(kTimerTempo, 0x200, static_cast<std::int32_t>(message));
    } else if (midi) {
        m_Outputs.SendPlayed(message);
        PostChannelValue(message, at);
    }

    if (key == -1 || m_pWindow == nullptr)
        return;
    const CTimerRing::TakenMessage taken{midi ? 0 : message, key};
    // A record is posted directly only when the arm is free; otherwise it is held, and
    // SetPending_WM_TAKENEVENT hands the held ones out one at a time.
    if (ring.m_bTakenPending) {
        ring.HoldTaken(taken);
        return;
    }
    ring.m_bTakenPending = true;
    Post(kTimerTaken, taken.wParam, taken.nKey);
}

void CTimerLibrary::Post(std::uint32_t message, std::uint32_t wParam, std::int32_t lParam)
{
    if (m_pWindow != nullptr)
        m_pWindow->Post(message, wParam, lParam);
}

// Notes and other controllers are not reported. A program change has its value in the first data
// byte; a controller has its number there and its value in the second.
void CTimerLibrary::PostChannelValue(std::uint32_t word, std::int64_t at)
{
    const std::uint32_t status = word & 0xF0;
    const std::uint32_t data1 = (word >> 8) & 0x7F;
    const std::uint32_t data2 = (word >> 16) & 0x7F;
    // Port and channel form one key, sixteen channels to a port: 0x010005C2, program 5 on port 1
    // and channel 2, gives key 0x12 and wParam 0x1205.
    const std::uint32_t key = (word >> 24) << 4 | (word & 0x0F);
    std::uint32_t message = 0;
    std::uint32_t value = 0;
    if (status == 0xC0) {
        message = kTimerProgram;
        value = data1;
    } else if (status == 0xB0 && data1 == 7) {
        message = kTimerVolume;
        value = data2;
    } else if (status == 0xB0 && data1 == 10) {
        message = kTimerPan;
        value = data2;
    } else {
        return;
    }
    Post(message, key << 8 | value, static_cast<std::int32_t>(SongPositionAt(at)));
}

// ---- Timing -----------------------------------------------------------------------

std::int64_t CTimerLibrary::TickAt(std::int64_t t) const
{
    // A stopped clock stands at its anchor whatever the time, so code that stops it must read the
    // tick before clearing m_bRunning.
    if (!m_bRunning || t <= m_tAnchor)
        return m_nAnchorTick;
    // Rounding down here pairs with rounding up in TimeOfTick: at 10^9 / 192 ns a tick, tick 1 is
    // due at 5,208,334 ns, where this gives 1. At 5,208,333 ns it would still give 0, and the
    // record would seem to play before its tick.
    return m_nAnchorTick + Direction() * scaleDown(t - m_tAnchor, m_nRateDen, m_nRateNum);
}

std::int64_t CTimerLibrary::TimeOfTick(std::int64_t tick) const
{
    // The direction makes ticks still to come positive either way: running backward from 500, tick
    // 480 lies 20 ahead. A tick already passed counts as reached at the anchor, so its record does
    // not wait.
    const std::int64_t distance = (tick - m_nAnchorTick) * Direction();
    if (distance <= 0)
        return m_tAnchor;
    return m_tAnchor + scaleUp(distance, m_nRateNum, m_nRateDen);
}

void CTimerLibrary::SetRate(std::int64_t at, std::int64_t num, std::int64_t den)
{
    if (m_bRunning) {
        // The tick must be read at the old rate. Should `at` lie before the anchor, TickAt gives
        // the anchor's tick, and the max below keeps the anchor time from moving back, which would
        // count the same stretch twice.
        m_nAnchorTick = TickAt(at);
        m_tAnchor = std::max(at, m_tAnchor);
    }
    m_nRateNum = num;
    m_nRateDen = den;
}

// With 500,000 microseconds and 384 whole-note ticks the rate is 2 x 10^9 / 384, about 5,208,333
// ns a tick, equal to the initial 10^9 / 192. Under SMPTE the rate stays, but the window is still
// told the tempo.
void CTimerLibrary::SetTempo(std::uint32_t microseconds, std::int64_t at)
{
    if (microseconds == 0)
        microseconds = kDefaultTempo;
    // A quarter lasts `microseconds`, the whole note four of them, spread
    // over the whole-note ticks.
    if (!m_bSmpte)
        SetRate(at, 4000 * static_cast<std::int64_t>(microseconds), m_nWholeNoteTicks);
    Post(kTimerTempo, 0x100, static_cast<std::int32_t>(microseconds));
}

// Read from the ring on each call, so changing m_hRing or the ring's direction changes what TickAt
// returns for a running clock. No ring counts as forward.
int CTimerLibrary::Direction() const
{
    const CTimerRing* ring = Ring(m_hRing);
    return ring != nullptr && ring->m_nDirection < 0 ? -1 : 1;
}

CTimerRing* CTimerLibrary::Ring(std::uint32_t handle) const
{
    const auto found = m_Rings.find(handle);
    return found == m_Rings.end() ? nullptr : found->second.get();
}

// ---- The clock's entry points -----------------------------------------------------

int CTimerLibrary::Prepare(std::int32_t periodMs, std::int32_t startTick, IMessageTarget* window,
                           std::uint32_t ring)
{
    if (Ring(ring) == nullptr)
        return 0;
    const std::int64_t now = m_pClock->Now();
    if (m_bRunning) {
        // Settled while m_bRunning and m_hRing still have their old values, since TickAt depends
        // on both.
        m_nAnchorTick = TickAt(now);
        m_bRunning = false;
    }
    // On the ring it already belongs to, the clock goes on from where it stood and startTick is
    // ignored; only another ring takes startTick and clears the jump.
    if (ring != m_hPlacedRing) {
        m_nAnchorTick = startTick;
        m_nPositionDelta = 0;
        m_hPlacedRing = ring;
    }
    m_tAnchor = now;
    m_pWindow = window;
    m_hRing = ring;
    // At least 1 ms, because Step divides by the period.
    m_tPeriod = std::max<std::int64_t>(periodMs, 1) * kNanosPerMilli;
    m_tNextStep = now + m_tPeriod;
    return 1;
}

int CTimerLibrary::SetTimerData(std::int32_t periodMs, std::int32_t /*barMs*/,
                                std::int32_t /*beatMs*/, std::int32_t /*clockMs*/,
                                std::int32_t startTick, IMessageTarget* window, std::uint32_t ring,
                                std::uint32_t /*flags*/, std::uint32_t /*outputMask*/)
{
    return Changing([&] { return Prepare(periodMs, startTick, window, ring); });
}

int CTimerLibrary::StartTimer(std::int32_t periodMs, std::int32_t /*barMs*/,
                              std::int32_t /*beatMs*/, std::int32_t /*clockMs*/,
                              std::int32_t startTick, IMessageTarget* window, std::uint32_t ring,
                              std::uint32_t /*flags*/, std::uint32_t /*outputMask*/)
{
    // Prepared and started under one lock, with the wake after both, so the thread's next look
    // finds the clock already running on the new ring.
    return Changing([&] {
        const int prepared = Prepare(periodMs, startTick, window, ring);
        m_bRunning = prepared != 0;
        return prepared;
    });
}

int CTimerLibrary::StopTimer()
{
    return Changing([&] {
        const std::int64_t now = m_pClock->Now();
        // m_hPlacedRing is left alone, so a later start on the same ring resumes from this tick.
        m_nAnchorTick = TickAt(now);
        m_tAnchor = now;
        m_bRunning = false;
        // What played before the stop is not reported after it: the
        // program clears the played notes when the music stops.
        if (CTimerRing* ring = Ring(m_hRing))
            ring->DropHeld();
        return 1;
    });
}

int CTimerLibrary::GoToTime(std::int32_t tick, IMessageTarget* window, std::uint32_t ring,
                            int /*flag*/)
{
    return Changing([&] {
        if (Ring(ring) == nullptr)
            return 0;
        m_nAnchorTick = tick;
        m_tAnchor = m_pClock->Now();
        m_nPositionDelta = 0;
        // Marks the ring as placed, so a StartTimer on it keeps this tick instead of its own
        // startTick.
        m_hPlacedRing = ring;
        m_hRing = ring;
        m_pWindow = window;
        return 1;
    });
}

// ---- Outputs ----------------------------------------------------------------------

int CTimerLibrary::EnableSound(std::uint32_t outputMask)
{
    return Changing([&] {
        // Done under the library's lock because the clock thread sends through the same m_Outputs.
        m_Outputs.EnableSound(outputMask);
        return 1;
    });
}

int CTimerLibrary::DisableSound()
{
    return Changing([&] {
        m_Outputs.DisableSound();
        return 1;
    });
}

int CTimerLibrary::StartNote(int port, int channel, int note, int velocity)
{
    return Changing([&] {
        m_Outputs.StartNote(port, channel, note, velocity);
        return 1;
    });
}

int CTimerLibrary::StopNote(int port, int channel, int note)
{
    return Changing([&] {
        m_Outputs.StopNote(port, channel, note);
        return 1;
    });
}

int CTimerLibrary::MidiMessage(std::uint32_t word, std::uint32_t second)
{
    // MIDI thru plays at once and changes nothing the clock schedules: the
    // clock thread is not woken for it, so that a stream of input messages
    // does not queue behind it for the outputs.
    if (word >> 24 == 0x7F) {
        const std::lock_guard lock(m_Mutex);
        m_Outputs.SendThru(word & 0xFFFFFF, second);
        return 1;
    }
    return Changing([&] {
        const std::uint32_t top = word >> 24;
        // Commands hold two 12-bit fields below the top byte: 0x83001040 has high 1 and low 0x040,
        // which is 64.
        const int high = static_cast<int>((word >> 12) & 0xFFF);
        const int low = static_cast<int>(word & 0xFFF);
        if (top < static_cast<std::uint32_t>(kTimerPorts)) {
            m_Outputs.SendNow(word);
            return 1;
        }
        switch (top) {
        case 0x81:
            m_Outputs.SetKeyFlags(high, static_cast<std::uint8_t>(word & 0xFF));
            return 1;
        case 0x82:
            // The low byte is signed: 0xF4 means -12.
            m_Outputs.SetTransposition(high, static_cast<std::int8_t>(word & 0xFF));
            return 1;
        case 0x83:
        case 0x84:
            m_Outputs.SetPortVolume(high, top == 0x83, top == 0x84, low);
            return 1;
        case 0x85:
            m_Outputs.SetGeneralPortVolume(high, low);
            return 1;
        case 0x86:
            m_Outputs.ResetOutputs();
            return 1;
        case 0x87:
            // Zero is refused because TimeOfTick divides by this number. 0x8700C000 sets 192 ticks
            // a second, and its clear lowest bit means no SMPTE.
            if (((word >> 8) & 0xFFFF) == 0)
                return 0;
            m_bSmpte = (word & 1) != 0;
            SetRate(m_pClock->Now(), kNanosPerSecond, (word >> 8) & 0xFFFF);
            return 1;
        case 0x88:
            // Zero is refused because SetTempo makes this number the divisor. Any other value is
            // only stored: the rate itself changes with the next tempo.
            if (((word >> 8) & 0xFFFF) == 0)
                return 0;
            m_bSmpte = (word & 1) != 0;
            m_nWholeNoteTicks = (word >> 8) & 0xFFFF;
            return 1;
        case kTopTempo:
            SetTempo(word & 0xFFFFFF, m_pClock->Now());
            return 1;
        case 0x90:
            // Before every start and resume: the library keeps nothing that
            // a start must clear.
            return 1;
        case 0x98:
            m_Outputs.RestoreDefaults();
            return 1;
        case 0x99:
            m_Outputs.SetOutputMask(second);
            return 1;
        case 0x9C:
            m_Outputs.MoveKey(high, low);
            return 1;
        case 0x9D:
            // Only kept for GetPlayBarSetting; the clock does not use it.
            m_dwPlayBarSetting = word & 0xFFFFFF;
            return 1;
        default:
            return 0;
        }
    });
}

int CTimerLibrary::StartRecord()
{
    return 0;
}

int CTimerLibrary::StopRecord()
{
    return 0;
}

// ---- Rings ------------------------------------------------------------------------

std::uint32_t CTimerLibrary::AllocCircularBuffer(int capacity)
{
    if (capacity < 1 || capacity > CTimerRing::kMaxCapacity)
        return 0;
    // The return type is spelled out because a plain 0 and the handle would deduce different
    // types.
    return Changing([&]() -> std::uint32_t {
        if (m_nMaxRings != 0 && m_Rings.size() >= m_nMaxRings)
            return 0;
        std::unique_ptr<CTimerRing> ring;
        try {
            ring = std::make_unique<CTimerRing>(capacity);
        } catch (const std::bad_alloc&) {
            return 0;
        }
        // Handles count upwards, and 0 is kept to mean no ring, so the count goes from 0xFFFFFFFF
        // on to 1.
        const std::uint32_t handle = m_nNextRing++;
        if (m_nNextRing == 0)
            m_nNextRing = 1;
        m_Rings[handle] = std::move(ring);
        return handle;
    });
}

int CTimerLibrary::FreeCircularBuffer(std::uint32_t ring)
{
    return Changing([&] {
        if (m_Rings.erase(ring) == 0)
            return 0;
        if (m_hRing == ring) {
            m_nAnchorTick = TickAt(m_pClock->Now());
            m_bRunning = false;
            m_hRing = 0;
        }
        // Forgotten, so that the next start takes its own startTick.
        if (m_hPlacedRing == ring)
            m_hPlacedRing = 0;
        return 1;
    });
}

int CTimerLibrary::IsBufFull(std::uint32_t ring)
{
    return Looking([&] {
        const CTimerRing* r = Ring(ring);
        return r != nullptr && r->IsFull() ? 1 : 0;
    });
}

int CTimerLibrary::IsBufEmpty(std::uint32_t ring)
{
    return Looking([&] {
        const CTimerRing* r = Ring(ring);
        // A missing ring counts as empty here and as not full in IsBufFull.
        return r == nullptr || r->IsEmpty() ? 1 : 0;
    });
}

int CTimerLibrary::PutEvent(std::uint32_t ring, const RingRecord* record)
{
    if (record == nullptr)
        return 0;
    // After the last record the clock may be sleeping with no record to wait for, so the wake in
    // Changing is what gets a new one played on time.
    return Changing([&] {
        CTimerRing* r = Ring(ring);
        return r != nullptr && r->Put(*record) ? 1 : 0;
    });
}

int CTimerLibrary::GetEvent(std::uint32_t ring, RingRecord* record)
{
    if (record == nullptr)
        return 0;
    // Taking the front record changes what the clock waits for, hence Changing and not Looking.
    return Changing([&] {
        CTimerRing* r = Ring(ring);
        return r != nullptr && r->Take(*record) ? 1 : 0;
    });
}

std::int32_t CTimerLibrary::GetNextTime(std::uint32_t ring)
{
    return Looking([&] {
        const CTimerRing* r = Ring(ring);
        const RingRecord* front = r != nullptr ? r->Front() : nullptr;
        return front != nullptr ? front->nTick : INT32_MAX;
    });
}

std::int32_t CTimerLibrary::GetLastPutTime(std::uint32_t ring)
{
    return Looking([&] {
        const CTimerRing* r = Ring(ring);
        return r != nullptr && r->LastPut() ? r->LastPut()->nTick : INT32_MAX;
    });
}

int CTimerLibrary::GetLastPutEvent(std::uint32_t ring, RingRecord* record)
{
    return Looking([&] {
        const CTimerRing* r = Ring(ring);
        if (record == nullptr || r == nullptr || !r->LastPut())
            return 0;
        *record = *r->LastPut();
        return 1;
    });
}

int CTimerLibrary::CBufGetDir(std::uint32_t ring)
{
    return Looking([&] {
        const CTimerRing* r = Ring(ring);
        return r != nullptr ? r->m_nDirection : 0;
    });
}

int CTimerLibrary::CBufSetDir(std::uint32_t ring, int direction)
{
    return Changing([&] {
        CTimerRing* r = Ring(ring);
        if (r == nullptr || direction == 0)
            return 0;
        // The clock turns at the tick where it stands.
        if (ring == m_hRing && m_bRunning) {
            const std::int64_t now = m_pClock->Now();
            // Settled before the direction changes: with the anchor at tick 100 and the clock at
            // 150, turning without this would make TickAt return 50.
            m_nAnchorTick = TickAt(now);
            m_tAnchor = now;
        }
        // Only the sign counts, so 5 is stored as 1 and -3 as -1.
        r->m_nDirection = direction > 0 ? 1 : -1;
        return r->m_nDirection;
    });
}

int CTimerLibrary::ChangeDir(std::uint32_t ring)
{
    // The two calls take the lock one after the other. For a missing ring the first returns 0,
    // which CBufSetDir refuses.
    return CBufSetDir(ring, -CBufGetDir(ring));
}

// ---- Message arms -----------------------------------------------------------------

namespace
{

// The member pointer picks the flag, so the three queries share one test for a missing ring, which
// reads as not pending.
int armOf(const CTimerRing* ring, bool CTimerRing::*arm)
{
    return ring != nullptr && ring->*arm ? 1 : 0;
}

} // namespace

int CTimerLibrary::IsPending_WM_PERIOD(std::uint32_t ring)
{
    return Looking([&] { return armOf(Ring(ring), &CTimerRing::m_bPeriodPending); });
}

int CTimerLibrary::IsPending_WM_TAKENEVENT(std::uint32_t ring)
{
    return Looking([&] { return armOf(Ring(ring), &CTimerRing::m_bTakenPending); });
}

int CTimerLibrary::IsPending_WM_INPUTEVENT(std::uint32_t ring)
{
    return Looking([&] { return armOf(Ring(ring), &CTimerRing::m_bInputPending); });
}

int CTimerLibrary::SetPending_WM_PERIOD(std::uint32_t ring, int pending)
{
    return Changing([&] {
        CTimerRing* r = Ring(ring);
        if (r == nullptr)
            return 0;
        r->m_bPeriodPending = pending != 0;
        return 1;
    });
}

int CTimerLibrary::SetPending_WM_TAKENEVENT(std::uint32_t ring, int pending)
{
    return Changing([&] {
        CTimerRing* r = Ring(ring);
        if (r == nullptr)
            return 0;
        r->m_bTakenPending = pending != 0;
        // A record played while the arm was held is reported now.
        CTimerRing::TakenMessage held;
        if (!r->m_bTakenPending && m_pWindow != nullptr && r->TakeHeld(held)) {
            // The arm is taken again at once, so each freeing releases one held message, and the
            // ring-low report in Step waits until the arm is left free.
            r->m_bTakenPending = true;
            Post(kTimerTaken, held.wParam, held.nKey);
        }
        return 1;
    });
}

int CTimerLibrary::SetPending_WM_INPUTEVENT(std::uint32_t ring, int pending)
{
    return Changing([&] {
        CTimerRing* r = Ring(ring);
        if (r == nullptr)
            return 0;
        // Step and Play neither set nor read this arm; it holds what the caller stores.
        r->m_bInputPending = pending != 0;
        return 1;
    });
}

// ---- What the library keeps -------------------------------------------------------

int CTimerLibrary::CountOutputPorts() const
{
    // The queries from here on lock through Looking because the clock thread and the commands work
    // on the same m_Outputs.
    return Looking([&] { return m_Outputs.CountPorts(); });
}

std::string CTimerLibrary::OutputPortName(int port) const
{
    return Looking([&] { return m_Outputs.PortName(port); });
}

bool CTimerLibrary::OutputPortHasSideVolumes(int port) const
{
    return Looking([&] { return m_Outputs.HasSideVolumes(port); });
}

std::string CTimerLibrary::OutputPortError(int port) const
{
    return Looking([&] { return m_Outputs.PortError(port); });
}

bool CTimerLibrary::IsPortOpen(int port) const
{
    return Looking([&] { return m_Outputs.IsOpen(port); });
}

std::uint8_t CTimerLibrary::GetKeyFlags(int key) const
{
    return Looking([&] { return m_Outputs.GetKeyFlags(key); });
}

int CTimerLibrary::GetTransposition(int key) const
{
    return Looking([&] { return m_Outputs.GetTransposition(key); });
}

int CTimerLibrary::GetGeneralTransposition() const
{
    return Looking([&] { return m_Outputs.GetGeneralTransposition(); });
}

int CTimerLibrary::GetPortVolume(int port, bool right) const
{
    return Looking([&] { return m_Outputs.GetPortVolume(port, right); });
}

std::uint32_t CTimerLibrary::GetPlayBarSetting() const
{
    return Looking([&] { return m_dwPlayBarSetting; });
}

std::chrono::nanoseconds CTimerLibrary::ClockThreadCpuTime() const
{
    // Zero stands for no thread and for a failed system call alike. No lock is taken, so a caller
    // must not run this beside InitializeDll or BeforeFreeDll, which change m_Thread.
    if (!m_Thread.joinable())
        return std::chrono::nanoseconds(0);
    clockid_t clock = 0;
    timespec used{};
    if (pthread_getcpuclockid(m_hThread, &clock) != 0 ||
        clock_gettime(clock, &used) != 0)
        return std::chrono::nanoseconds(0);
    return std::chrono::seconds(used.tv_sec) + std::chrono::nanoseconds(used.tv_nsec);
}

} // namespace platform
