#include "midi/console/dialog_units.h"

#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>

namespace
{
// The letters whose mean width is the font's average character width.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr int kLetters = 52;

// The bases of the font measured last: a console refresh converts with
// one font many times, and shaping the alphabet each time is most of it.
// The font is known by what it asked for and what it resolved to, so that
// an added application font or another resolution measures again.
struct MeasuredFont {
    QString strKey;
    QString strFamily;
    int nPixelSize = 0;
    int nBaseX = 0;
    int nBaseY = 0;
    bool bValid = false;
};
} // namespace

DialogUnits::DialogUnits(const QFont& font)
{
    // The GUI thread's alone: widgets, and so their fonts, live there.
    static MeasuredFont last;
    const QFontInfo resolved(font);
    const QString key = font.key();
    if (!last.bValid || last.strKey != key || last.strFamily != resolved.family() ||
        last.nPixelSize != resolved.pixelSize()) {
        const QFontMetrics metrics(font);
        last.strKey = key;
        last.strFamily = resolved.family();
        last.nPixelSize = resolved.pixelSize();
        last.nBaseX =
            (metrics.horizontalAdvance(QString::fromLatin1(kAlphabet)) / (kLetters / 2) + 1) / 2;
        last.nBaseY = metrics.height();
        last.bValid = true;
    }
    m_nBaseX = last.nBaseX;
    m_nBaseY = last.nBaseY;
}

QRect DialogUnits::ToPixels(int x, int y, int width, int height) const
{
    const int left = X(x);
    const int top = Y(y);
    return {left, top, X(x + width) - left, Y(y + height) - top};
}
