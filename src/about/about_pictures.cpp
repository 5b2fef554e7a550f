/*
 * Paints the pictures in code instead of loading them. Each public function hands its size and a
 * drawing lambda to onPaper, which lays the background, runs the lambda and returns a pixmap. The
 * lambdas combine the stave, note and name helpers, which must be given the same top and spacing
 * for notes to sit on their lines.
 */
#include "about/about_pictures.h"

#include <QFont>
#include <functional>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace
{

const QColor kInk(24, 40, 88);
const QColor kPaperTop(250, 246, 232);
const QColor kPaperBottom(226, 218, 190);

// Five lines `space` apart from `top`, across `left`..`right`.
void drawStave(QPainter& painter, int left, int right, int top, int space)
{
    painter.setPen(QPen(kInk, 1.5));
    for (int line = 0; line < 5; ++line)
        painter.drawLine(left, top + line * space, right, top + line * space);
}

// A filled note head on stave position `step` (0 the top line, one step a
// half space) with its stem up.
void drawNote(QPainter& painter, int x, int top, int space, int step)
{
    // With top 20 and space 8, step 8 gives 20 + 32 = 52, which is the bottom line; odd steps fall
    // between lines.
    const double y = top + step * space / 2.0;
    // The shift and tilt apply to the head alone; without the restore the stem would be slanted
    // and displaced too.
    painter.save();
    // Moving the origin first makes the rotation turn the head about its own centre.
    painter.translate(x, y);
    painter.rotate(-20);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kInk);
    painter.drawEllipse(QRectF(-space * 0.65, -space * 0.45, space * 1.3, space * 0.9));
    painter.restore();
    painter.setPen(QPen(kInk, 1.5));
    painter.drawLine(QPointF(x + space * 0.6, y), QPointF(x + space * 0.6, y - 3.3 * space));
}

// A picture of `width` x `height` on cream paper with `draw` drawn over it.
QPixmap onPaper(int width, int height, const std::function<void(QPainter&)>& draw)
{
    // A new QImage holds undefined pixels, so the gradient must cover the whole rectangle before
    // anything else is drawn.
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 0, height);
    gradient.setColorAt(0, kPaperTop);
    gradient.setColorAt(1, kPaperBottom);
    painter.fillRect(image.rect(), gradient);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    // Painting is finished before the image is read for the conversion.
    painter.end();
    return QPixmap::fromImage(image);
}

void drawName(QPainter& painter, const QRect& place, int pixelSize, const QString& name)
{
    QFont font(QStringLiteral("serif"));
    font.setPixelSize(pixelSize);
    font.setBold(true);
    font.setItalic(true);
    painter.setFont(font);
    painter.setPen(kInk);
    painter.drawText(place, Qt::AlignCenter, name);
}

} // namespace

QPixmap AboutTitlePicture()
{
    constexpr int kWidth = 360;
    constexpr int kHeight = 90;
    return onPaper(kWidth, kHeight, [](QPainter& painter) {
        drawStave(painter, 10, kWidth - 10, 20, 8);
        // Steps 8, 6, 4 and 2 at x 24, 38, 52 and 66 climb line by line, ending short of the
        // name's area, which starts at 90.
        for (int i = 0; i < 4; ++i)
            drawNote(painter, 24 + i * 14, 20, 8, 8 - 2 * i);
        drawName(painter, QRect(90, 0, kWidth - 90, kHeight), 40, QStringLiteral("Orvanta"));
    });
}

QPixmap AboutSidePicture()
{
    constexpr int kSide = 64;
    return onPaper(kSide, kSide, [](QPainter& painter) {
        drawStave(painter, 4, kSide - 4, 22, 6);
        drawNote(painter, 20, 22, 6, 5);
        drawNote(painter, 40, 22, 6, 3);
    });
}

QPixmap SplashPicture()
{
    constexpr int kWidth = 512;
    constexpr int kHeight = 384;
    return onPaper(kWidth, kHeight, [](QPainter& painter) {
        painter.setPen(QPen(kInk, 3));
        painter.setBrush(Qt::NoBrush);
        // The pen is 3 wide and straddles the path, so the rectangle is drawn inwards to keep the
        // frame's full width inside the picture.
        painter.drawRect(QRect(0, 0, kWidth, kHeight).adjusted(2, 2, -3, -3));
        drawStave(painter, 40, kWidth - 40, 70, 14);
        const int steps[] = {8, 6, 4, 5, 3, 1, 2, 0};
        // Half a space is 7 here, so the notes run from y 126 for step 8 up to y 70 for step 0.
        for (int i = 0; i < 8; ++i)
            drawNote(painter, 80 + i * 48, 70, 14, steps[i]);
        drawName(painter, QRect(0, 170, kWidth, 90), 64, QStringLiteral("Orvanta"));
        QFont small(QStringLiteral("serif"));
        small.setPixelSize(22);
        // Only the font changes; the ink pen set by drawName still colours this line.
        painter.setFont(small);
        painter.drawText(QRect(0, 260, kWidth, 40), Qt::AlignCenter, QStringLiteral("3.4 Vireo"));
    });
}
