/*
 * Saves and restores widget geometry as screen rectangles, so a child's position is converted from
 * and to its parent's coordinates on the way.
 */
#include "window_rect.h"

#include "platform/settings_store.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

QRect GetDesktopWorkArea()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect{};
}

bool RestoreWindowRect(int id, QWidget* window)
{
    platform::SettingRect stored;
    if (window == nullptr || !platform::GetSettingRect(id, stored))
        return false;
    // Stored rectangles keep their right and bottom edges outside.
    const QRect screenRect(QPoint(stored.left, stored.top),
                           QPoint(stored.right - 1, stored.bottom - 1));
    const QRect placed = screenRect.intersected(GetDesktopWorkArea());
    // Also the way out without a primary screen: the work area is then empty, and so is the
    // intersection.
    if (placed.isEmpty())
        return false;
    QRect target = placed;
    // Only the corner is converted; the clipped size stays.
    if (QWidget* parent = window->parentWidget(); parent != nullptr && !window->isWindow())
        target.moveTopLeft(parent->mapFromGlobal(placed.topLeft()));
    window->setGeometry(target);
    return true;
}

bool SaveWindowRect(int id, QWidget* window)
{
    if (window == nullptr || window->isMaximized() || window->isMinimized())
        return false;
    const QRect r = window->geometry();
    const QPoint topLeft = window->isWindow() || window->parentWidget() == nullptr
                               ? r.topLeft()
                               : window->parentWidget()->mapToGlobal(r.topLeft());
    // Right and bottom are one past the last pixel: left 100 with width 400 stores 500, which
    // restoring turns back into 499.
    const platform::SettingRect stored{topLeft.x(), topLeft.y(), topLeft.x() + r.width(),
                                       topLeft.y() + r.height()};
    return platform::WriteSettingRect(id, stored);
}
