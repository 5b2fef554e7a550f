/*
 * Turns the command table into Qt actions and keeps their state current. Building registers each
 * command action under its id in one multimap; triggering one calls the execute callback, and an
 * update asks the update callback for a CCmdUI and applies it to all actions of that id. Menus
 * refresh themselves through a hook on aboutToShow, which first rebuilds the dynamic lists and
 * then updates the fixed items. The hooks and the action connections capture this object, so it
 * must outlive the menus and toolbars it fills.
 */
#include "app/command_bars.h"

#include "platform/string_table.h"

#include <QAction>
#include <QIcon>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

namespace
{

// The property that marks an action made for a dynamic list.
constexpr const char* kDynamicProperty = "orvantaDynamic";

// Finds the menu with this caption under a menu bar or menu, or adds it, so entries that share a
// path end up in one menu. The match is on the exact text, including any "&".
QMenu* submenu(QWidget* parent, const QString& title)
{
    for (QAction* action : parent->actions()) {
        if (action->menu() != nullptr && action->text() == title)
            return action->menu();
    }
    if (auto* bar = qobject_cast<QMenuBar*>(parent))
        return bar->addMenu(title);
    // The cast relies on the caller passing only a menu bar or a menu; the bar was dealt with
    // above.
    return static_cast<QMenu*>(parent)->addMenu(title);
}

} // namespace

CCommandBars::CCommandBars(Execute execute, Update update)
    : m_fnExecute(std::move(execute)), m_fnUpdate(std::move(update))
{
}

QAction* CCommandBars::makeAction(QObject* parent, int id, const QString& text)
{
    auto* action = new QAction(text, parent);
    action->setData(id);
    QObject::connect(action, &QAction::triggered, action, [this, id] { m_fnExecute(id); });
    // The map holds guarded pointers: an action belongs to its Qt parent, and its entry turns null
    // when that parent deletes it.
    m_aActions.emplace(id, action);
    return action;
}

void CCommandBars::BuildMenuBar(QMenuBar& menuBar, const CommandTable& table)
{
    for (const MenuEntry& entry : table.menu) {
        QWidget* parent = &menuBar;
        QMenu* menu = nullptr;
        for (const std::string& caption : entry.path) {
            // Each step makes the found menu the parent of the next, so a path of "&File" and
            // "&Export" yields a submenu Export inside File.
            menu = submenu(parent, QString::fromStdString(caption));
            parent = menu;
        }
        if (menu == nullptr)
            continue;
        // The property makes the hook once per menu, although many entries lead here; a second
        // connection would fill and update the menu twice at each opening. Only menus that hold an
        // entry directly get it.
        if (menu->property("orvantaHooked").isNull()) {
            menu->setProperty("orvantaHooked", true);
            QObject::connect(menu, &QMenu::aboutToShow, menu, [this, menu] {
                fillDynamic(menu);
                updateMenu(menu);
            });
        }
        switch (entry.kind) {
        case MenuEntry::Kind::Item: {
            QAction* action = makeAction(menu, entry.id, QString::fromStdString(entry.text));
            if (!entry.accelerator.empty())
                action->setShortcuts(
                    QKeySequence::listFromString(QString::fromStdString(entry.accelerator)));
            menu->addAction(action);
            break;
        }
        case MenuEntry::Kind::Separator:
            menu->addSeparator();
            break;
        case MenuEntry::Kind::Recent:
        case MenuEntry::Kind::Windows: {
            // An invisible marker keeps the place of the list.
            QAction* marker = menu->addAction(QString());
            marker->setVisible(false);
            // The marker carries no command id and is not in the action map, so updates pass it
            // by; it only fixes where the list is inserted.
            m_aMarkers.emplace_back(marker, entry.kind);
            break;
        }
        }
    }
}

QToolBar* CCommandBars::BuildToolBar(QMainWindow& frame, const ToolbarEntry& entry, bool flat)
{
    auto* toolbar = new QToolBar(QString::fromUtf8(platform::LoadString(entry.captionId)), &frame);
    // The object name must be distinct for each toolbar, since QMainWindow saves and restores
    // toolbar places by it.
    toolbar->setObjectName(QStringLiteral("ToolBar%1").arg(entry.id));
    toolbar->setIconSize(QSize(16, 16));
    toolbar->hide();
    for (const ToolbarButton& button : entry.buttons) {
        if (button.id == 0) {
            toolbar->addSeparator();
            continue;
        }
        QAction* action = makeAction(toolbar, button.id, QString::fromStdString(button.tip));
        action->setIcon(QIcon(QStringLiteral(":/icons/%1.svg").arg(QString::fromStdString(button.icon))));
        toolbar->addAction(action);
        if (auto* tool = qobject_cast<QToolButton*>(toolbar->widgetForAction(action)))
            tool->setAutoRaise(flat);
    }
    return toolbar;
}

std::vector<QAction*> CCommandBars::Actions(int id) const
{
    std::vector<QAction*> actions;
    const auto [first, last] = m_aActions.equal_range(id);
    for (auto it = first; it != last; ++it) {
        if (it->second != nullptr)
            actions.push_back(it->second.data());
    }
    return actions;
}

void CCommandBars::apply(int id, const CCmdUI& ui)
{
    for (QAction* action : Actions(id)) {
        action->setEnabled(ui.IsEnabled());
        // An action becomes checkable the first time its command reports a check and stays so,
        // which lets a later update clear the mark. Commands that never report one remain plain.
        if (ui.GetCheck() != 0 || action->isCheckable()) {
            action->setCheckable(true);
            action->setChecked(ui.GetCheck() != 0);
        }
        if (!ui.GetText().empty())
            action->setText(QString::fromStdString(ui.GetText()));
    }
}

void CCommandBars::UpdateAll()
{
    // The multimap is sorted by id, so equal ids are neighbours and the callback runs once per id.
    // The start value of -1 matches no command, as the table's ids are positive.
    int previous = -1;
    for (const auto& [id, action] : m_aActions) {
        if (id != previous)
            apply(id, m_fnUpdate(id));
        previous = id;
    }
}

void CCommandBars::UpdateShortcut(const QKeySequence& keys)
{
    int previous = -1;
    for (const auto& [id, action] : m_aActions) {
        // One match is enough for an id, since apply sets all its actions; the id is remembered
        // only then, because a toolbar button listed first may have no shortcut while the menu
        // item after it does.
        if (id != previous && action != nullptr && action->shortcut() == keys) {
            apply(id, m_fnUpdate(id));
            previous = id;
        }
    }
}

void CCommandBars::updateMenu(QMenu* menu)
{
    for (QAction* action : menu->actions()) {
        // Submenus update when they open themselves, and dynamic entries and markers have no
        // command to ask about.
        if (action->menu() != nullptr || action->isSeparator() ||
            action->property(kDynamicProperty).isValid() || !action->data().isValid())
            continue;
        const int id = action->data().toInt();
        apply(id, m_fnUpdate(id));
    }
}

void CCommandBars::fillDynamic(QMenu* menu)
{
    // actions() returns a copy of the list, so removing entries inside the loop is sound. Deletion
    // waits for the event loop.
    for (QAction* action : menu->actions()) {
        if (action->property(kDynamicProperty).isValid()) {
            menu->removeAction(action);
            action->deleteLater();
        }
    }
    for (const auto& [marker, kind] : m_aMarkers) {
        // The markers of all menus share one list, so those outside the menu being opened are
        // skipped.
        if (marker == nullptr || !menu->actions().contains(marker.data()))
            continue;
        const DynamicList& list = kind == MenuEntry::Kind::Recent ? m_RecentFiles : m_WindowList;
        if (!list.texts)
            continue;
        const std::vector<std::string> texts = list.texts();
        for (std::size_t i = 0; i < texts.size(); ++i) {
            // Labels count from 1 while the callback gets the index from 0: the first entry reads
            // "&1 name" and chooses 0.
            auto* action = new QAction(
                QStringLiteral("&%1 %2").arg(i + 1).arg(QString::fromStdString(texts[i])), menu);
            action->setProperty(kDynamicProperty, true);
            const auto choose = list.choose;
            const int index = static_cast<int>(i);
            QObject::connect(action, &QAction::triggered, action, [choose, index] { choose(index); });
            // Inserting before the fixed marker keeps the entries in the order of the texts.
            menu->insertAction(marker.data(), action);
        }
    }
}
