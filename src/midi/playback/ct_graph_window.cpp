/*
 * Hosts a controller graph in a Qt widget: size, paint and left-button mouse events go on to the
 * graph in widget coordinates. The graph can ask for a repaint through InvalidateGraph. Widget and
 * graph point at each other from the constructor until Detach clears both pointers; events that
 * still arrive after that find null and leave the graph alone.
 */
#include "ct_graph_window.h"

#include "platform/painter_dc.h"

#include <QBitmap>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

namespace
{

// The plot cursor: a thin cross with a small pen nib at its centre, drawn
// once; its hot spot is the centre.
constexpr int kCursorSize = 32;
constexpr int kCursorHot = 15;

const QCursor& plotCursor()
{
    // Built on first use, since a QPixmap needs the running QGuiApplication.
    static const QCursor cursor = [] {
        QPixmap pixmap(kCursorSize, kCursorSize);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        // The wide white stroke leaves a light rim around the black line, so the cross shows on
        // dark and light plots.
        painter.setPen(QPen(Qt::white, 3));
        painter.drawLine(kCursorHot, 2, kCursorHot, kCursorSize - 3);
        painter.drawLine(2, kCursorHot, kCursorSize - 3, kCursorHot);
        painter.setPen(QPen(Qt::black, 1));
        painter.drawLine(kCursorHot, 2, kCursorHot, kCursorSize - 3);
        painter.drawLine(2, kCursorHot, kCursorSize - 3, kCursorHot);
        // Covers pixels 13 to 17 on both axes, centred on the hot spot at 15.
        painter.fillRect(kCursorHot - 2, kCursorHot - 2, 5, 5, Qt::black);
        painter.end();
        return QCursor(pixmap, kCursorHot, kCursorHot);
    }();
    return cursor;
}

} // namespace

CGrCtGraphWindow::CGrCtGraphWindow(CGrCtGraph& graph, QWidget* parent)
    : QWidget(parent), m_pGraph(&graph)
{
    // Without tracking, Qt sends moves only while a button is held, and the cursor could not
    // change on hovering.
    setMouseTracking(true);
    // Qt no longer erases the widget before a paint, so the graph has to cover the whole area.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_pGraph->SetWindow(this);
}

CGrCtGraphWindow::~CGrCtGraphWindow()
{
    Detach();
}

void CGrCtGraphWindow::Detach()
{
    if (m_pGraph != nullptr)
        m_pGraph->SetWindow(nullptr);
    m_pGraph = nullptr;
}

void CGrCtGraphWindow::InvalidateGraph()
{
    update();
}

void CGrCtGraphWindow::paintEvent(QPaintEvent* /*event*/)
{
    if (m_pGraph == nullptr)
        return;
    CPainterDC dc(*this);
    m_pGraph->Paint(&dc, 0, 0, false);
}

void CGrCtGraphWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_pGraph != nullptr)
        m_pGraph->Resize(width(), height());
}

void CGrCtGraphWindow::showCursor()
{
    // The mode is asked of the class, not of this graph, so the call belongs right after this
    // graph's MouseMove.
    if (CGrCtGraph::CursorMode() == 0)
        setCursor(plotCursor());
    else
        unsetCursor();
}

void CGrCtGraphWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pGraph == nullptr)
        return;
    const QPoint at = event->position().toPoint();
    m_pGraph->MouseMove(at.x(), at.y(), (event->modifiers() & Qt::ShiftModifier) != 0);
    showCursor();
}

void CGrCtGraphWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || m_pGraph == nullptr)
        return;
    const QPoint at = event->position().toPoint();
    const bool shift = (event->modifiers() & Qt::ShiftModifier) != 0;
    // The press decides inside or outside the plot on its own position.
    m_pGraph->MouseMove(at.x(), at.y(), shift);
    m_pGraph->ButtonDown(at.x(), at.y(), shift);
}

void CGrCtGraphWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || m_pGraph == nullptr)
        return;
    const QPoint at = event->position().toPoint();
    m_pGraph->ButtonUp(at.x(), at.y(), (event->modifiers() & Qt::ShiftModifier) != 0);
}
