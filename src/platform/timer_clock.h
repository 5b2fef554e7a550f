#pragma once
// The clock that the timer library's thread keeps time by: the steady clock
// in the program; tests give a virtual clock that jumps to each deadline, so
// that every record leaves exactly at its time and no test waits.
//
// Times are nanoseconds since the clock's own start.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <limits>
#include <mutex>

namespace platform
{

class ITimerClock
{
public:
    // A deadline that never comes: wait until woken.
    static constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();

    virtual ~ITimerClock() = default;
    // Called once by the library's thread as it starts, before its first
    // wait.
    virtual void ThreadStarted() {}
    virtual std::int64_t Now() const = 0;
    // Called by the library's thread with the library's state locked through
    // `lock`: returns once `deadline` has come or Wake was called (or
    // spuriously), with the lock held again.
    virtual void WaitUntil(std::unique_lock<std::mutex>& lock, std::int64_t deadline) = 0;
    // Called with the library's state locked, after the state changed: ends
    // the wait of the library's thread.
    virtual void Wake() = 0;
};

// The program's clock: std::chrono::steady_clock.
class CSteadyTimerClock : public ITimerClock
{
public:
    CSteadyTimerClock();
    // Asks for the real-time policy for the thread (see the .cpp).
    void ThreadStarted() override;
    std::int64_t Now() const override;
    void WaitUntil(std::unique_lock<std::mutex>& lock, std::int64_t deadline) override;
    void Wake() override;

private:
    std::chrono::steady_clock::time_point m_Start;
    std::condition_variable m_Wake;
};

} // namespace platform
