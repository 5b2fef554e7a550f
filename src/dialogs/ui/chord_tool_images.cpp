/*
 * Draws the pictures with QPainter on a transparent square pixmap, from which both the icons and
 * the cursors are made. Each call draws its picture anew.
 */
#include "dialogs/ui/chord_tool_images.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace
{

constexpr int kSide = 24;

QPixmap draw(ChordToolImage image)
{
    QPixmap pixmap(kSide, kSide);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 2));
    switch (image) {
    case ChordToolImage::Dot:
        p.setBrush(Qt::black);
        p.drawEllipse(QPointF(12, 12), 6, 6);
        break;
    case ChordToolImage::Cross:
        p.drawLine(6, 6, 18, 18);
        p.drawLine(18, 6, 6, 18);
        break;
    case ChordToolImage::Barre:
    case ChordToolImage::BarreDrag: {
        QPainterPath arc(QPointF(3, 16));
        // The control points pull the arc up from y = 16 at its ends to (16 + 18 + 18 + 16) / 8 =
        // 8.5 in the middle.
        arc.cubicTo(9, 6, 15, 6, 21, 16);
        p.drawPath(arc);
        if (image == ChordToolImage::BarreDrag)
            p.drawLine(16, 20, 22, 20);
        break;
    }
    case ChordToolImage::Clear:
        p.drawRect(5, 4, 14, 16);
        p.drawLine(5, 8, 19, 8);
        break;
    case ChordToolImage::Copy:
        p.drawRect(4, 4, 10, 12);
        p.drawRect(10, 9, 10, 12);
        break;
    case ChordToolImage::Paste:
        p.drawRect(5, 5, 14, 16);
        p.drawRect(9, 2, 6, 5);
        break;
    }
    return pixmap;
}

} // namespace

QIcon ChordToolIcon(ChordToolImage image)
{
    return QIcon(draw(image));
}

QCursor ChordToolCursor(ChordToolImage image)
{
    // The hot spot is the centre, (12, 12), where the dot and the cross have their middle.
    return QCursor(draw(image), kSide / 2, kSide / 2);
}
