#pragma once
// The menus and toolbars of the command table (command_table.h) as Qt
// actions. Every menu item and toolbar button is an action that sends its
// command id; an id may have several actions (a menu item and buttons on two
// toolbars), and the update of an id sets all of them. A menu updates its
// items when it opens; the toolbars update when the frame asks.

#include "app/cmd_target.h"
#include "app/command_table.h"

#include <QPointer>
#include <functional>
#include <map>
#include <string>
#include <vector>

class QAction;
class QKeySequence;
class QMainWindow;
class QMenu;
class QMenuBar;
class QToolBar;

class CCommandBars
{
public:
    using Execute = std::function<void(int id)>;
    using Update = std::function<CCmdUI(int id)>;
    // A dynamic list of a menu: its texts; choosing entry i runs `execute`
    // with i.
    struct DynamicList {
        std::function<std::vector<std::string>()> texts;
        std::function<void(int index)> choose;
    };

    CCommandBars(Execute execute, Update update);

    // Fills the menu bar from the table's menu entries.
    void BuildMenuBar(QMenuBar& menuBar, const CommandTable& table);
    // A toolbar of the table's buttons, not yet shown, with its object name
    // "ToolBar<id>" (the name its place is stored under). Without `flat`
    // the buttons are drawn raised.
    QToolBar* BuildToolBar(QMainWindow& frame, const ToolbarEntry& entry, bool flat);

    // The entries of the "recent" and "windows" places.
    void SetRecentFiles(DynamicList list) { m_RecentFiles = std::move(list); }
    void SetWindowList(DynamicList list) { m_WindowList = std::move(list); }

    // Runs the update of every action.
    void UpdateAll();
    // Runs the update of the actions whose shortcut is `keys`, so that a
    // shortcut pressed finds them as the command is now (the menus update
    // when they open, the toolbars after a command: a selection made with
    // the mouse since then left Cut and Copy as they were).
    void UpdateShortcut(const QKeySequence& keys);
    // The actions of an id (empty when it has none).
    std::vector<QAction*> Actions(int id) const;

private:
    QAction* makeAction(QObject* parent, int id, const QString& text);
    void apply(int id, const CCmdUI& ui);
    void updateMenu(QMenu* menu);
    void fillDynamic(QMenu* menu);

    Execute m_fnExecute;
    Update m_fnUpdate;
    std::multimap<int, QPointer<QAction>> m_aActions;
    DynamicList m_RecentFiles;
    DynamicList m_WindowList;
    // The markers the dynamic entries are put in front of, by kind.
    std::vector<std::pair<QPointer<QAction>, MenuEntry::Kind>> m_aMarkers;
};
