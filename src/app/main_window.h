#pragma once
// The application's main window: the parent of message boxes, hint windows
// and the progress dialog, and the window whose status bar mirrors progress
// messages. Null until the main frame exists.

#include <memory>

class CDC;
class QWidget;

QWidget* GetMainWindow();
// Installed by the main frame when it is created, cleared when it goes.
void SetMainWindow(QWidget* window);
// The window a message box comes up over, so that it shows in front of
// what the user works in: the active modal dialog, else the active window,
// else the main window.
QWidget* GetMessageOwner();

// A device context for measuring as the screen shows things: a small image
// at the main window's logical resolution, or at the primary screen's
// while there is no main window. Null without a screen.
std::unique_ptr<CDC> MakeMainWindowMeasureDC();
