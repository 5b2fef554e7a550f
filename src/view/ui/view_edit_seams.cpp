/*
 * Keeps one process-wide slot for the editing hooks; `defaults` is built before the slot that
 * holds its address.
 */
#include "view/ui/view_edit_seams.h"

platform::CServiceSlot<IViewEditSeams*>& ViewEditSeamsSlot()
{
    static IViewEditSeams defaults;
    static platform::CServiceSlot<IViewEditSeams*> slot(&defaults);
    return slot;
}

IViewEditSeams& ViewEditSeams()
{
    return *ViewEditSeamsSlot().Get();
}

IViewEditSeams* SetViewEditSeams(IViewEditSeams* seams)
{
    return ViewEditSeamsSlot().Set(seams);
}
