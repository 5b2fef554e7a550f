/*
 * Asks for the joining distance in a modal number box that starts at the value passed in.
 */
#include "app/qt_join_voices_dialog.h"

#include <QApplication>
#include <QInputDialog>
#include <QString>

namespace
{

// The distances the join pass takes.
constexpr int kFewestUnits = 1;
// The prompt below spells out both limits, so change them together.
constexpr int kMostUnits = 20;

} // namespace

std::optional<int> CQtJoinVoicesDialog::AskDistance(int shown)
{
    bool ok = false;
    const int distance = QInputDialog::getInt(
        QApplication::activeWindow(), QStringLiteral("Join Voices"),
        QStringLiteral("Set maximum horizontal distance for offset voices to be joined (1-20)."),
        shown, kFewestUnits, kMostUnits, 1, &ok);
    // getInt returns a number even on Cancel; only ok tells the two apart.
    if (!ok)
        return std::nullopt;
    return distance;
}
