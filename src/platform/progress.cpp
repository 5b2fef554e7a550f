/*
 * Keeps one progress state for the whole process and passes its message and bar on to the
 * installed window, if there is one. The Progress functions first close a window left over from a
 * cancel, then work on the state. Functions that report a step end in pump, which may run the user
 * interface. A cancel made there comes back through ProgressCancel, which only marks the state,
 * and pump then closes the window and answers 0.
 */
#include "progress.h"

#include "string_table.h"

#include <algorithm>
#include <utility>

namespace platform
{
namespace
{

// What a display shows until its operation names itself.
constexpr const char* kInitialMessage = "Time consuming operation, please wait...";

struct Display {
    ProgressState state;
    // A window whose user cancelled; closed at the next progress call,
    // which never runs inside the window's own handlers.
    bool closePending = false;
};

Display& display()
{
    static Display d;
    return d;
}

// The installed window; null shows the progress nowhere.
IProgressWindow* installedWindow()
{
    return ProgressWindowSlot().Installed();
}

void closePendingWindow()
{
    Display& d = display();
    if (!d.closePending)
        return;
    // Cleared before Close, so a progress call made while the window closes does not close it a
    // second time.
    d.closePending = false;
    if (IProgressWindow* window = installedWindow())
        window->Close();
}

void showBar()
{
    const ProgressState& s = display().state;
    if (IProgressWindow* window = installedWindow())
        window->ShowBar(s.low, s.high, s.position);
}

void setMessage(std::string text)
{
    Display& d = display();
    d.state.message = std::move(text);
    if (IProgressWindow* window = installedWindow())
        window->ShowMessage(d.state.message);
}

void setPosition(long long position)
{
    ProgressState& s = display().state;
    // Clamped while still 64 bits wide, so the narrowing cannot overflow: in 0..1000, 70000
    // becomes 1000. Clamping needs low <= high, which ProgressSetRange and restartBar keep.
    s.position = static_cast<int>(std::clamp<long long>(position, s.low, s.high));
    showBar();
}

// The step size is left alone, so one set by an inner operation stays in force for the outer one.
void restartBar()
{
    ProgressState& s = display().state;
    s.low = 0;
    s.high = 1000;
    setPosition(0);
}

// Lets the interface run when the display allows cancel. Returns 1 while
// the display is open, 0 when there is none or the user cancelled.
int pump()
{
    Display& d = display();
    if (!d.state.open)
        return 0;
    IProgressWindow* window = installedWindow();
    if (d.state.cancelAllowed && window != nullptr) {
        window->Pump();
        // Pump has returned, so the window's handlers are no longer running and a cancelled window
        // can go at once.
        closePendingWindow();
    }
    // Read again, because ProgressCancel may have closed the display during Pump.
    return d.state.open ? 1 : 0;
}

} // namespace

CServiceSlot<IProgressWindow*>& ProgressWindowSlot()
{
    static CServiceSlot<IProgressWindow*> slot;
    return slot;
}

IProgressWindow* SetProgressWindow(IProgressWindow* window)
{
    return ProgressWindowSlot().Set(window);
}

void ProgressCancel()
{
    Display& d = display();
    if (!d.state.open || !d.state.cancelAllowed)
        return;
    d.state.open = false;
    // The levels still open then find no display, and their ProgressEnd calls answer 0.
    d.state.nesting = 0;
    d.closePending = true;
}

const ProgressState& GetProgressState()
{
    return display().state;
}

} // namespace platform

using platform::display;
using platform::installedWindow;

int ProgressBegin(int messageId, bool cancel)
{
    platform::closePendingWindow();
    platform::Display& d = display();
    const std::string text{platform::LoadString(messageId)};
    if (d.state.open) {
        ++d.state.nesting;
        // A nested id of 0 keeps the outer message; on the outermost level it selects
        // kInitialMessage.
        if (messageId != 0)
            platform::setMessage(text);
        platform::restartBar();
        return platform::pump();
    }
    // Drops what the last display left behind, including its step, which returns to 10.
    d.state = {};
    d.state.open = true;
    d.state.cancelAllowed = cancel;
    d.state.nesting = 1;
    // Opened before the message and bar are sent, so the window is there to show them.
    if (platform::IProgressWindow* window = installedWindow())
        window->Open(cancel);
    platform::setMessage(messageId != 0 ? text : std::string{platform::kInitialMessage});
    platform::restartBar();
    return 1;
}

int ProgressEnd()
{
    platform::closePendingWindow();
    platform::Display& d = display();
    if (!d.state.open)
        return 0;
    // After two Begins, the first End takes nesting from 2 to 1 and restarts the bar; the second
    // reaches 0 and closes the window.
    if (--d.state.nesting <= 0) {
        d.state.open = false;
        d.state.nesting = 0;
        if (platform::IProgressWindow* window = installedWindow())
            window->Close();
        return 1;
    }
    platform::restartBar();
    return 1;
}

int ProgressSetRange(int low, int high)
{
    platform::closePendingWindow();
    platform::ProgressState& s = display().state;
    if (!s.open)
        return 0;
    // Only the low 16 bits count: 70000 becomes 4464 and -1 becomes 65535. A high bound below low
    // is raised to low.
    s.low = low & 0xFFFF;
    s.high = std::max(s.low, high & 0xFFFF);
    // Pulls the old position into the new range: 500 becomes 100 when the range shrinks to 0..100.
    platform::setPosition(s.position);
    return 1;
}

int ProgressSetStep(int step)
{
    platform::closePendingWindow();
    platform::ProgressState& s = display().state;
    return s.open ? std::exchange(s.step, step) : 0;
}

int ProgressSetPos(int position)
{
    platform::closePendingWindow();
    if (!display().state.open)
        return 0;
    platform::setPosition(position);
    return platform::pump();
}

int ProgressDeltaPos(int delta)
{
    platform::closePendingWindow();
    const platform::ProgressState& s = display().state;
    if (!s.open)
        return 0;
    // Widened before adding, so a large delta cannot overflow int.
    platform::setPosition(static_cast<long long>(s.position) + delta);
    return platform::pump();
}

int ProgressStepIt()
{
    platform::closePendingWindow();
    const platform::ProgressState& s = display().state;
    if (!s.open)
        return 0;
    const long long next = static_cast<long long>(s.position) + s.step;
    // With 0..1000 and step 10, 990 moves to 1000 and stays there; the next step gives 1010 and
    // wraps to 0. A negative step below low wraps to high.
    platform::setPosition(next > s.high ? s.low : next < s.low ? s.high : next);
    return platform::pump();
}

int ProgressGetPos()
{
    platform::closePendingWindow();
    const platform::ProgressState& s = display().state;
    return s.open ? s.position : 0;
}

int ProgressSetText(const std::string& text)
{
    platform::closePendingWindow();
    if (!display().state.open)
        return 0;
    platform::setMessage(text);
    return platform::pump();
}

CProgressScope::CProgressScope(int messageId, bool cancel)
{
    ProgressBegin(messageId, cancel);
}

CProgressScope::~CProgressScope()
{
    ProgressEnd();
}
