/*
 * Paints a chord diagram from a chord the caller owns, inside a label whose ordinary text takes
 * over when no chord is set. Painting and hit testing start from the same scaled area, so that a
 * click maps to the cells as drawn. Mouse events go to the installed callbacks, or to QLabel where
 * none is set.
 */
#include "dialogs/ui/chord_preview.h"

#include "dialogs/chord_drawing.h"
#include "platform/painter_dc.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>

namespace
{

COLORREF colourOf(const QColor& c)
{
    return RGB(c.red(), c.green(), c.blue());
}

// The diagram keeps this many pixels from the control's edges.
constexpr int kInset = 2;

} // namespace

CChordPreview::CChordPreview(QWidget* parent) : QLabel(parent)
{
    const COLORREF text = colourOf(palette().color(QPalette::WindowText));
    m_crGrid = text;
    m_crMark = text;
    setWordWrap(true);
    setAlignment(Qt::AlignCenter);
    setMinimumSize(80, 80);
}

void CChordPreview::SetChord(const GuitarChord* chord, int scale)
{
    // Just the pointer is kept: the chord must outlive its display, and code that edits it in
    // place has to call update().
    m_pChord = chord;
    m_nScale = scale;
    update();
}

void CChordPreview::SetColours(COLORREF grid, COLORREF mark)
{
    m_crGrid = grid;
    m_crMark = mark;
    update();
}

LRect CChordPreview::diagramArea() const
{
    // A control 160 pixels wide gives 2 to 158 before scaling.
    LRect area{kInset, kInset, width() - kInset, height() - kInset};
    ScaleChordBox(area, m_nScale);
    return area;
}

std::optional<ChordGridGeometry> CChordPreview::GetGridRect() const
{
    if (m_pChord == nullptr)
        return std::nullopt;
    return ComputeChordGrid(diagramArea(), ChordStringCount(*m_pChord), ChordGridLines(*m_pChord));
}

void CChordPreview::paintEvent(QPaintEvent* event)
{
    if (m_pChord == nullptr) {
        QLabel::paintEvent(event);
        return;
    }
    const LRect area = diagramArea();
    if (area.IsEmpty())
        return;
    QImage image(width(), height(), QImage::Format_RGB32);
    image.fill(palette().color(QPalette::Window));
    {
        // The inner scope destroys the device context before the image is copied to the widget.
        CPainterDC dc(image);
        LRect grid = area;
        DrawChordDiagram(dc, *m_pChord, grid, m_crGrid, m_crMark);
    }
    QPainter painter(this);
    painter.drawImage(0, 0, image);
}

void CChordPreview::mousePressEvent(QMouseEvent* event)
{
    if (m_onPress)
        m_onPress(*event);
    else
        QLabel::mousePressEvent(event);
}

void CChordPreview::mouseMoveEvent(QMouseEvent* event)
{
    if (m_onMove)
        m_onMove(*event);
    else
        QLabel::mouseMoveEvent(event);
}

void CChordPreview::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_onRelease)
        m_onRelease(*event);
    else
        QLabel::mouseReleaseEvent(event);
}
