#include "dialogs/page_setup/swatch_ctrl.h"

#include <QPainter>
#include <QPixmap>

namespace
{

// The shadow lies this many pixels right of and below the page.
constexpr int kShadowOffset = 4;
// The preview's preferred size, pixels.
constexpr int kPreferredWidth = 110;
constexpr int kPreferredHeight = 130;

} // namespace

CSwatchCtrl::CSwatchCtrl(QWidget* parent) : QWidget(parent) {}

bool CSwatchCtrl::SetContent(int pageWidth, int pageHeight, const SwatchRect& margins,
                             bool background)
{
    m_nPageWidth = pageWidth;
    m_nPageHeight = pageHeight;
    m_Margins = margins;
    m_bBackground = background;
    update();
    return true;
}

SwatchPlacement CSwatchCtrl::ComputePageRect(const QRect& client) const
{
    SwatchPlacement placed =
        ::ComputePageRect(m_nPageWidth, m_nPageHeight, client.width(), client.height());
    placed.page.left += client.left();
    placed.page.right += client.left();
    placed.page.top += client.top();
    placed.page.bottom += client.top();
    return placed;
}

QPoint CSwatchCtrl::PointToPage(QPoint point) const
{
    int x = 0;
    int y = 0;
    ::PointToPage(ComputePageRect(rect()), point.x(), point.y(), x, y);
    return {x, y};
}

void CSwatchCtrl::DrawPreview(QPainter& painter, const QRect& client) const
{
    const SwatchPlacement placed = ComputePageRect(client);
    const SwatchRect& p = placed.page;
    const QColor face = palette().color(QPalette::Button);
    const QColor shadow = palette().color(QPalette::Dark);
    painter.save();
    if (m_bBackground) {
        painter.fillRect(client, face);
        painter.fillRect(QRect(QPoint(p.left + kShadowOffset, p.top + kShadowOffset),
                               QPoint(p.right + kShadowOffset - 1, p.bottom + kShadowOffset - 1)),
                         shadow);
    }
    // The page: its outline in the painter's pen, inside the rectangle's
    // right and bottom edges (a stroked rectangle is a pixel larger than its
    // size).
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(Qt::white);
    if (p.right > p.left && p.bottom > p.top)
        painter.drawRect(QRect(p.left, p.top, p.right - p.left - 1, p.bottom - p.top - 1));
    const SwatchLines lines = MarginLines(placed, m_Margins);
    painter.setPen(QPen(shadow, 0));
    // Each line stops a pixel short of its end point.
    painter.drawLine(lines.left, p.top, lines.left, p.bottom - 1);
    painter.drawLine(p.left, lines.top, p.right - 1, lines.top);
    painter.drawLine(lines.right, p.top, lines.right, p.bottom - 1);
    painter.drawLine(p.left, lines.bottom, p.right - 1, lines.bottom);
    painter.restore();
}

QSize CSwatchCtrl::sizeHint() const
{
    return {kPreferredWidth, kPreferredHeight};
}

void CSwatchCtrl::paintEvent(QPaintEvent* /*event*/)
{
    // Drawn off the screen first, so that the page does not flicker while a
    // margin is dragged.
    QPixmap buffer(size());
    buffer.fill(palette().color(QPalette::Window));
    {
        QPainter offscreen(&buffer);
        DrawPreview(offscreen, rect());
    }
    QPainter screen(this);
    screen.drawPixmap(0, 0, buffer);
}
