#pragma once
// The progress of long operations, for core and user interface alike.
//
// Operations report through the Progress functions; one shared display,
// opened by the outermost operation, serves the nested ones (a MIDI rebuild
// inside a recognition shows on the recognition's display). The application
// installs the window that shows it; without one the progress is kept but
// shown nowhere and never cancelled, so core code runs the same headless.
//
// A display opened with cancel allowed lets the user interface run at every
// step; once the user cancels, every step function answers 0, the operation
// stops and calls ProgressEnd, which answers 0 too. Without cancel the steps
// process nothing. Every function answers 0 when no display is open.
//
// UI thread only.

#include "platform/service_slot.h"

#include <string>

namespace platform
{

// What shows the progress: the application's dialog, or a test double.
class IProgressWindow
{
public:
    virtual ~IProgressWindow() = default;
    // Opens the window; `cancel` offers a Cancel button.
    virtual void Open(bool cancel) = 0;
    // Closes and frees the window. Never called from inside the window's own
    // event handlers, so the window may be deleted here.
    virtual void Close() = 0;
    virtual void ShowMessage(const std::string& text) = 0;
    virtual void ShowBar(int low, int high, int position) = 0;
    // Lets the user interface run for a moment; called only for a window
    // opened with cancel. The user's Cancel reaches ProgressCancel.
    virtual void Pump() = 0;
};

// Installs `window` (not owned; nullptr shows progress nowhere) and returns
// the one installed before. Not to be changed while a display is open.
IProgressWindow* SetProgressWindow(IProgressWindow* window);
CServiceSlot<IProgressWindow*>& ProgressWindowSlot();

// Called by the window when the user cancels: the display counts as closed
// from now on; the window itself is closed at the next progress call.
void ProgressCancel();

// The state of the display, for the window and for tests.
struct ProgressState {
    bool open = false;
    bool cancelAllowed = false;
    int nesting = 0;
    int low = 0;
    int high = 1000;
    int position = 0;
    int step = 10;
    std::string message;
};
const ProgressState& GetProgressState();

} // namespace platform

inline constexpr int IDS_PROGRESS_MIDI_CREATION = 256;
inline constexpr int IDS_PROGRESS_LOADING_VOV = 257;
inline constexpr int IDS_PROGRESS_RECOGNITION = 258;
inline constexpr int IDS_PROGRESS_MIDI_TO_VOV_1 = 259;
inline constexpr int IDS_PROGRESS_SAVING_VOV = 260;
inline constexpr int IDS_PROGRESS_TRANSPOSITION = 261;
inline constexpr int IDS_PROGRESS_MIDI_TO_VOV_2 = 262;
inline constexpr int IDS_PROGRESS_MIDI_TO_VOV_3 = 263;
inline constexpr int IDS_PROGRESS_PROCESSING = 268;

// Opens the display with message `messageId` (cancel allowed when `cancel`),
// or nests into the open one: then the message changes, the bar restarts at
// 0 of 0..1000 and the display keeps its own cancel setting. Returns 1 when
// opening, the step result when nesting.
int ProgressBegin(int messageId, bool cancel);
// Leaves one level; the last level closes the display. An inner level
// restarts the bar and keeps the inner message. Returns 1, or 0 when no
// display is open (as after Cancel).
int ProgressEnd();
// Bar range, each bound taken as 16 bits; returns 1.
int ProgressSetRange(int low, int high);
// Bar step for ProgressStepIt; returns the previous step (10 at first).
int ProgressSetStep(int step);
// Move the bar, kept inside its range (a step past the top starts again at
// the bottom), then let the interface run: 1 to go on, 0 after Cancel.
int ProgressSetPos(int position);
int ProgressDeltaPos(int delta);
int ProgressStepIt();
// The bar position.
int ProgressGetPos();
// Replaces the message with the caller's text, shown as it stands, then lets
// the interface run: 1 or 0.
int ProgressSetText(const std::string& text);

// For loads and saves, which hold the display for their whole run: opens one
// level on construction and leaves it on destruction, so Begin/End pairs
// nested inside cannot close it early.
class CProgressScope
{
public:
    explicit CProgressScope(int messageId, bool cancel = false);
    ~CProgressScope();
    CProgressScope(const CProgressScope&) = delete;
    CProgressScope& operator=(const CProgressScope&) = delete;
};
