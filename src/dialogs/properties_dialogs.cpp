#include "dialogs/properties_dialogs.h"

namespace
{

IPropertiesDialogs* cancellingDialogs()
{
    static IPropertiesDialogs dialogs;
    return &dialogs;
}

} // namespace

platform::CServiceSlot<IPropertiesDialogs*>& PropertiesDialogsSlot()
{
    // Created on first use, so the slot already works when other static objects call it during
    // start-up.
    static platform::CServiceSlot<IPropertiesDialogs*> slot(cancellingDialogs());
    return slot;
}

IPropertiesDialogs* SetPropertiesDialogs(IPropertiesDialogs* dialogs)
{
    return PropertiesDialogsSlot().Set(dialogs);
}

IPropertiesDialogs& PropertiesDialogs()
{
    return *PropertiesDialogsSlot().Get();
}
