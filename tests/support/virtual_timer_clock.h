#pragma once
// A clock for the timer library's tests: time stands still until the
// library's thread waits for a deadline, and then jumps there at once, so
// that every record leaves exactly at its time and no test waits for one.
// A test learns that the library has done all it had to do (played what was
// due, posted its messages) by waiting until its thread is parked: waiting
// with nothing due, and not woken since.

#include "platform/timer_clock.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

class CVirtualTimerClock : public platform::ITimerClock
{
public:
    std::int64_t Now() const override { return m_nNow.load(); }
    void WaitUntil(std::unique_lock<std::mutex>& lock, std::int64_t deadline) override;
    void Wake() override;

    // Moves the time on while the library waits for nothing.
    void Advance(std::int64_t nanoseconds) { m_nNow += nanoseconds; }
    // Lets the time jump no further than `time`: a library waiting for a
    // later deadline parks, as it does with nothing due, until the hold is
    // moved on (kNever lets it run freely, as it does at first). A test
    // looks at what happened up to each point of the music this way.
    void HoldAt(std::int64_t time);
    // Blocks until the library's thread is parked. False (a failed test)
    // when it does not park within a minute, so that a fault cannot hang
    // the test run.
    [[nodiscard]] bool WaitUntilParked();

private:
    std::atomic<std::int64_t> m_nNow{0};
    std::atomic<std::int64_t> m_nHold{kNever};
    std::condition_variable m_Wake;

    std::mutex m_ParkMutex;
    std::condition_variable m_Parked;
    std::uint64_t m_nWakes = 0;
    bool m_bParked = false;
    std::uint64_t m_nParkedAt = 0;
};
