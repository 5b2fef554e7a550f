#pragma once
// The Edit menu's commands whose dialogs and windows come with the score
// dialogs and the editing operations: Transpose, Score Header, Arrange
// Systems, and the Error Check window. Each takes the document it works on;
// until they are installed the commands are not offered. The Error Check
// window is installed on its own.

#include "platform/service_slot.h"

class CEMFDoc;

class IScoreEditingDialogs
{
public:
    virtual ~IScoreEditingDialogs() = default;
    // Edit > Transpose: the property sheet, then the transposition as one
    // undoable edit of the document's score.
    virtual void OnTranspose(CEMFDoc& doc) = 0;
    // Edit > Score Header...: the title, subtitle and part name with their
    // visibility and fonts, changed as one undoable edit.
    virtual void OnScoreHeader(CEMFDoc& doc) = 0;
    // Edit > Arrange Systems...: the space below every system.
    virtual void OnArrangeSystems(CEMFDoc& doc) = 0;
};

// Installs the dialogs (not owned; null: none) and returns the previous.
IScoreEditingDialogs* SetScoreEditingDialogs(IScoreEditingDialogs* dialogs);
IScoreEditingDialogs* GetScoreEditingDialogs();
platform::CServiceSlot<IScoreEditingDialogs*>& ScoreEditingDialogsSlot();

// Edit > Error Check and the NIFF export warning's "Error Check": the one
// modeless window of the program.
class IErrorCheckWindow
{
public:
    virtual ~IErrorCheckWindow() = default;
    // Activates the window, or creates it and checks the document.
    virtual void ShowErrorCheck(CEMFDoc& doc) = 0;
};

// Installs the window (not owned; null: none) and returns the previous.
IErrorCheckWindow* SetErrorCheckWindow(IErrorCheckWindow* window);
IErrorCheckWindow* GetErrorCheckWindow();
platform::CServiceSlot<IErrorCheckWindow*>& ErrorCheckWindowSlot();
