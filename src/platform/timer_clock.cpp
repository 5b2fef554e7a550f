#include "platform/timer_clock.h"

namespace platform
{

CSteadyTimerClock::CSteadyTimerClock() : m_Start(std::chrono::steady_clock::now()) {}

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
