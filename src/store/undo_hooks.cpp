#include "undo_hooks.h"

namespace
{

IUndoHooks* g_pUndoHooks = nullptr;

} // namespace

IUndoHooks* SetUndoHooks(IUndoHooks* hooks)
{
    IUndoHooks* previous = g_pUndoHooks;
    g_pUndoHooks = hooks;
    return previous;
}

IUndoHooks* GetUndoHooks()
{
    return g_pUndoHooks;
}
