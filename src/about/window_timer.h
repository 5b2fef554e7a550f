#pragma once
// The timers of the splash window and the About box: a period after which
// a call comes, again every period until stopped, as a window's timer does.
// The program's run on Qt's event loop; tests give timers they fire by hand.

#include <chrono>
#include <functional>
#include <memory>

class IWindowTimer
{
public:
    virtual ~IWindowTimer() = default;
    // (Re)starts the timer: `fire` is called every `period`.
    virtual void Start(std::chrono::milliseconds period, std::function<void()> fire) = 0;
    virtual void Stop() = 0;
};

using WindowTimerMaker = std::function<std::unique_ptr<IWindowTimer>()>;

// Timers on Qt's event loop (QTimer).
std::unique_ptr<IWindowTimer> MakeQtWindowTimer();
