/*
 * Holds the installed structure dialogs in one function-local slot, made on first use and shared
 * by the setter and the getter.
 */
#include "dialogs/structure_dialogs.h"

platform::CServiceSlot<IStructureDialogs*>& StructureDialogsSlot()
{
    static platform::CServiceSlot<IStructureDialogs*> slot;
    return slot;
}

IStructureDialogs* SetStructureDialogs(IStructureDialogs* dialogs)
{
    return StructureDialogsSlot().Set(dialogs);
}

IStructureDialogs* GetStructureDialogs()
{
    return StructureDialogsSlot().Installed();
}
