/*
 * Walks a QMenu tree recursively and returns the menu that directly holds a command.
 */
#include "menu_search.h"

#include <QAction>
#include <QMenu>

namespace platform
{

QMenu* FindMenuContaining(QMenu* menu, int commandId)
{
    // Id 0 is refused because toInt() gives 0 for actions without data, which would then match.
    if (menu == nullptr || commandId == 0)
        return nullptr;
    for (QAction* action : menu->actions()) {
        if (QMenu* submenu = action->menu()) {
            if (QMenu* found = FindMenuContaining(submenu, commandId))
                return found;
            continue;
        }
        if (!action->isSeparator() && action->data().toInt() == commandId)
            return menu;
    }
    return nullptr;
}

} // namespace platform
