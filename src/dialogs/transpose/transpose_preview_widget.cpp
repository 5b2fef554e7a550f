/*
 * Draws a transposition preview off screen and shows it as a widget. SetPreview stores type, clef
 * position and key and asks for a repaint; paintEvent then has Render build a new image from those
 * three values and the present palette and draws it at the top left corner.
 */
#include "dialogs/transpose/transpose_preview_widget.h"

#include "dialogs/transpose/transpose_preview.h"
#include "platform/painter_dc.h"

#include <QImage>
#include <QPainter>

namespace
{

// The preview's least size in pixels: room for the clef with its octave
// mark and seven accidentals.
constexpr int kPreviewWidth = 130;
constexpr int kPreviewHeight = 110;

COLORREF colourRef(const QColor& colour)
{
    // A COLORREF holds red in its lowest byte, the reverse of QRgb, so the channels are passed one
    // by one. Alpha is dropped.
    return RGB(colour.red(), colour.green(), colour.blue());
}

} // namespace

CTransposePreviewWidget::CTransposePreviewWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("1088"));
    setMinimumSize(kPreviewWidth, kPreviewHeight);
}

void CTransposePreviewWidget::SetPreview(int type, int clefPosition, int key)
{
    m_nType = type;
    m_nClef = clefPosition;
    m_nKey = key;
    update();
}

QImage CTransposePreviewWidget::Render() const
{
    QImage image(width(), height(), QImage::Format_RGB32);
    image.fill(palette().color(QPalette::Window));
    TransposePreviewColours colours;
    colours.m_crWindow = colourRef(palette().color(QPalette::Base));
    colours.m_crFace = colourRef(palette().color(QPalette::Button));
    colours.m_crText = colourRef(palette().color(QPalette::WindowText));
    colours.m_crGrey = colourRef(palette().color(QPalette::Disabled, QPalette::WindowText));
    {
        // The inner scope destroys the device context before the image is handed out.
        CPainterDC dc(image);
        DrawTransposePreview(dc, LRect{0, 0, width(), height()}, m_nType, m_nClef, m_nKey, colours);
    }
    return image;
}

void CTransposePreviewWidget::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.drawImage(0, 0, Render());
}
