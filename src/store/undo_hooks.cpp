/*
 * Holds the undo hooks in one function-local static slot, built on first use.
 */
#include "undo_hooks.h"

platform::CServiceSlot<IUndoHooks*>& UndoHooksSlot()
{
    static platform::CServiceSlot<IUndoHooks*> slot;
    return slot;
}

IUndoHooks* SetUndoHooks(IUndoHooks* hooks)
{
    return UndoHooksSlot().Set(hooks);
}

IUndoHooks* GetUndoHooks()
{
    return UndoHooksSlot().Installed();
}
