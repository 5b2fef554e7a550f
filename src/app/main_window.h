#pragma once
// The application's main window: the parent of message boxes, hint windows
// and the progress dialog, and the window whose status bar mirrors progress
// messages. Null until the main frame exists.

class QWidget;

QWidget* GetMainWindow();
// Installed by the main frame when it is created, cleared when it goes.
void SetMainWindow(QWidget* window);
// The window a message box comes up over, so that it shows in front of
// what the user works in: the active modal dialog, else the active window,
// else the main window.
QWidget* GetMessageOwner();
