#include "app_bitmaps.h"

#include "step_time_keys.h"

#include <QFont>
#include <QImage>
#include <QPainter>

namespace
{

// The number pad and the arrow keys, drawn from the key table so that the
// picture and the click regions cannot disagree.
QPixmap stepTimeKeyboard()
{
    QImage image(kStepTimeKeyboardWidth, kStepTimeKeyboardHeight, QImage::Format_RGB32);
    image.fill(QColor(192, 192, 192));
    QPainter painter(&image);
    QFont font = painter.font();
    font.setPixelSize(13);
    font.setBold(true);
    QFont small = font;
    small.setPixelSize(10);
    for (const StepTimeKey& key : kStepTimeKeys) {
        const QRect r(key.left, key.top, key.right - key.left, key.bottom - key.top);
        painter.fillRect(r.adjusted(1, 1, -1, -1), QColor(236, 236, 236));
        painter.setPen(QColor(64, 64, 64));
        painter.drawRect(r.adjusted(0, 0, -1, -1));
        const QString label = QString::fromUtf8(key.label);
        painter.setFont(label.size() > 2 ? small : font);
        painter.setPen(Qt::black);
        painter.drawText(r, Qt::AlignCenter, label);
    }
    painter.end();
    return QPixmap::fromImage(image);
}

} // namespace

QPixmap LoadBitmapResource(int id)
{
    if (id == IDB_STEPTIME_KEYBOARD)
        return stepTimeKeyboard();
    return {};
}
