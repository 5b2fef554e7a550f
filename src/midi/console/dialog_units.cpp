#include "midi/console/dialog_units.h"

#include <QFontMetrics>

namespace
{
// The letters whose mean width is the font's average character width.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr int kLetters = 52;
} // namespace

DialogUnits::DialogUnits(const QFont& font)
{
    const QFontMetrics metrics(font);
    m_nBaseX = (metrics.horizontalAdvance(QString::fromLatin1(kAlphabet)) / (kLetters / 2) + 1) / 2;
    m_nBaseY = metrics.height();
}

QRect DialogUnits::ToPixels(int x, int y, int width, int height) const
{
    const int left = X(x);
    const int top = Y(y);
    return {left, top, X(x + width) - left, Y(y + height) - top};
}
