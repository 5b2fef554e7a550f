/*
 * Runs waits on a counter instead of real time: a deadline within the hold moves the counter there
 * and returns at once, while other waits park until the wake count changes, which the test's
 * thread can observe under m_ParkMutex.
 */
#include "support/virtual_timer_clock.h"

#include <chrono>

void CVirtualTimerClock::WaitUntil(std::unique_lock<std::mutex>& lock, std::int64_t deadline)
{
    if (deadline != kNever && deadline <= m_nHold.load()) {
        std::int64_t now = m_nNow.load();
        while (deadline > now && !m_nNow.compare_exchange_weak(now, deadline)) {
        }
        return;
    }
    std::uint64_t parkedAt = 0;
    {
        const std::lock_guard guard(m_ParkMutex);
        m_bParked = true;
        parkedAt = m_nParkedAt = m_nWakes;
    }
    m_Parked.notify_all();
    m_Wake.wait(lock, [&] {
        const std::lock_guard guard(m_ParkMutex);
        return m_nWakes != parkedAt;
    });
    const std::lock_guard guard(m_ParkMutex);
    m_bParked = false;
}

void CVirtualTimerClock::HoldAt(std::int64_t time)
{
    m_nHold.store(time);
    // A library parked at the old hold looks at its deadline again.
    Wake();
}

void CVirtualTimerClock::Wake()
{
    {
        const std::lock_guard guard(m_ParkMutex);
        ++m_nWakes;
    }
    m_Wake.notify_all();
}

bool CVirtualTimerClock::WaitUntilParked()
{
    std::unique_lock guard(m_ParkMutex);
    // The flag alone is not enough: after a wake it stays true until the parked thread runs again,
    // so the counts must match too.
    return m_Parked.wait_for(guard, std::chrono::minutes(1),
                             [&] { return m_bParked && m_nParkedAt == m_nWakes; });
}
