#include "platform/title_bar.h"

#include <QFont>
#include <QFontMetrics>
#include <QWidget>

namespace
{

// The title bar's own room beside the title: a close, a maximise and a
// minimise button of about a title bar's height each, the window's icon
// and the margins between them.
constexpr int kTitleBarRoom = 120;

} // namespace

namespace platform
{

int TitleBarWidth(const QWidget& window)
{
    QFont font = window.font();
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(window.windowTitle()) + kTitleBarRoom;
}

} // namespace platform
