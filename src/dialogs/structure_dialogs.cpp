#include "dialogs/structure_dialogs.h"

#include <utility>

namespace
{

IStructureDialogs*& installed()
{
    static IStructureDialogs* dialogs = nullptr;
    return dialogs;
}

} // namespace

IStructureDialogs* SetStructureDialogs(IStructureDialogs* dialogs)
{
    return std::exchange(installed(), dialogs);
}

IStructureDialogs* GetStructureDialogs()
{
    return installed();
}
