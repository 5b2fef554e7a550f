/*
 * Keeps two separate slots, one for the score editing dialogs and one for the Error Check window.
 * Neither is given a fallback object, so callers of the getters must be ready for null.
 */
#include "dialogs/score_editing_dialogs.h"

platform::CServiceSlot<IScoreEditingDialogs*>& ScoreEditingDialogsSlot()
{
    static platform::CServiceSlot<IScoreEditingDialogs*> slot;
    return slot;
}

IScoreEditingDialogs* SetScoreEditingDialogs(IScoreEditingDialogs* dialogs)
{
    return ScoreEditingDialogsSlot().Set(dialogs);
}

IScoreEditingDialogs* GetScoreEditingDialogs()
{
    return ScoreEditingDialogsSlot().Installed();
}

IScoreEditingDialogs* ScoreEditingDialogsFor(ScoreEditingCommand command)
{
    IScoreEditingDialogs* dialogs = GetScoreEditingDialogs();
    // The null test comes first, as Offers() is called through the pointer. Callers need one test
    // for both cases: nothing installed, or the command not offered.
    return dialogs != nullptr && dialogs->Offers(command) ? dialogs : nullptr;
}

platform::CServiceSlot<IErrorCheckWindow*>& ErrorCheckWindowSlot()
{
    static platform::CServiceSlot<IErrorCheckWindow*> slot;
    return slot;
}

IErrorCheckWindow* SetErrorCheckWindow(IErrorCheckWindow* window)
{
    return ErrorCheckWindowSlot().Set(window);
}

IErrorCheckWindow* GetErrorCheckWindow()
{
    return ErrorCheckWindowSlot().Installed();
}
