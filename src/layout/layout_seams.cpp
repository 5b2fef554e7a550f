/*
 * Keeps the installed ILayoutSeams in one static slot that starts on the do-nothing defaults,
 * built before it.
 */
#include "layout/layout_seams.h"

platform::CServiceSlot<ILayoutSeams*>& LayoutSeamsSlot()
{
    static ILayoutSeams defaults;
    static platform::CServiceSlot<ILayoutSeams*> slot(&defaults);
    return slot;
}

ILayoutSeams* SetLayoutSeams(ILayoutSeams* seams)
{
    return LayoutSeamsSlot().Set(seams);
}

ILayoutSeams& GetLayoutSeams()
{
    return *LayoutSeamsSlot().Get();
}
