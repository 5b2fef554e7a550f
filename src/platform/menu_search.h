#pragma once
// Finding the menu that holds a command. A menu item's command id is its
// action's data, an int; separators and items without one have id 0.

class QMenu;

namespace platform
{

// The menu or submenu holding the command, searched depth first in item
// order; null for a missing or empty menu, for id 0 and for an id not found.
QMenu* FindMenuContaining(QMenu* menu, int commandId);

} // namespace platform
