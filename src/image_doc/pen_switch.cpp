#include "image_doc/pen_switch.h"

#include "app/app.h"
#include "app/command_bars.h"
#include "app/main_frame.h"
#include "image_doc/image_commands.h"
#include "image_doc/pen_colour.h"

#include <QAction>
#include <QPainter>
#include <QPixmap>
#include <QToolBar>

namespace
{

// The switch's picture: a square of this side (pixels) on a mid-grey
// ground, so that a white stroke shows as well as a black one.
constexpr int kSwitchSide = 24;
constexpr int kStrokeWidth = 4;

} // namespace

void SetPenSwitchColor(std::uint32_t colour)
{
    CApp* app = GetApp();
    if (app == nullptr || app->GetMainFrame() == nullptr)
        return;
    QPixmap picture(kSwitchSide, kSwitchSide);
    picture.fill(QColor(128, 128, 128));
    {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(PenColour(colour), kStrokeWidth, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(kStrokeWidth, kSwitchSide - kStrokeWidth),
                         QPointF(kSwitchSide - kStrokeWidth, kStrokeWidth));
    }
    const QIcon icon(picture);
    for (QAction* action : app->GetMainFrame()->GetCommandBars().Actions(kCmdPenSwitch))
        action->setIcon(icon);
}
