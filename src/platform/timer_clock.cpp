#include "platform/timer_clock.h"

#include <sched.h>

namespace platform
{

namespace
{

// SCHED_FIFO priority of the clock thread (1..99): above every time-shared
// thread, far below the kernel's own real-time threads (50 and up).
constexpr int kClockThreadPriority = 10;

} // namespace

CSteadyTimerClock::CSteadyTimerClock() : m_Start(std::chrono::steady_clock::now()) {}

void CSteadyTimerClock::ThreadStarted()
{
    // A record late by a few milliseconds is heard: under load a
    // time-shared thread waits behind others for its turn after its deadline
    // (a p99 lateness of 2 ms idle, 78 ms with a build running). A real-time
    // thread runs as soon as it wakes. The thread sleeps between records and
    // plays each in microseconds, so it takes little from the others. The
    // system refuses the policy to a program without the right to it (no
    // CAP_SYS_NICE, RLIMIT_RTPRIO below the priority); the thread then keeps
    // the normal policy, which only costs timing, so it is not reported.
    // Threads it starts (an output's own) do not inherit the policy.
    sched_param param{};
    param.sched_priority = kClockThreadPriority;
    sched_setscheduler(0, SCHED_FIFO | SCHED_RESET_ON_FORK, &param);
}

std::int64_t CSteadyTimerClock::Now() const
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() -
                                                                m_Start)
        .count();
}

void CSteadyTimerClock::WaitUntil(std::unique_lock<std::mutex>& lock, std::int64_t deadline)
{
    if (deadline == kNever) {
        m_Wake.wait(lock);
        return;
    }
    m_Wake.wait_until(lock, m_Start + std::chrono::nanoseconds(deadline));
}

void CSteadyTimerClock::Wake()
{
    m_Wake.notify_all();
}

} // namespace platform
