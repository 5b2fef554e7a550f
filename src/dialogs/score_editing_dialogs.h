#pragma once
// The Edit menu's commands whose dialogs come with the score dialogs and the
// editing operations: Transpose, Score Header and Arrange Systems. Each takes
// the document it works on; a command is offered only while dialogs that
// offer it are installed. The Error Check window is installed on its own.

#include "platform/service_slot.h"

class CEMFDoc;

// The commands behind the dialogs, for their availability.
enum class ScoreEditingCommand { Transpose, ScoreHeader, ArrangeSystems };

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
    // Whether the command's dialog is in the program; the dialogs may come
    // one at a time.
    virtual bool Offers(ScoreEditingCommand /*command*/) const { return true; }
};

// Installs the dialogs (not owned; null: none) and returns the previous.
IScoreEditingDialogs* SetScoreEditingDialogs(IScoreEditingDialogs* dialogs);
IScoreEditingDialogs* GetScoreEditingDialogs();
platform::CServiceSlot<IScoreEditingDialogs*>& ScoreEditingDialogsSlot();
// The installed dialogs when they offer the command; null otherwise.
IScoreEditingDialogs* ScoreEditingDialogsFor(ScoreEditingCommand command);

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
