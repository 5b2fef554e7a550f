#include "palettes/tool_button_icon.h"

#include "palettes/tool_pictures.h"
#include "platform/music_font_registry.h"

#include <QFont>
#include <QFontMetricsF>
#include <QIcon>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>
#include <QSize>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace
{

// The music font's size: a staff space of a quarter of it, so a note with
// its stem fills most of the button.
constexpr double kMusicPixelsPerButton = 0.62;
// What a picture's ink keeps from the button's sides, in pixels.
constexpr int kLabelMargin = 2;

QFont musicFont(int height, const QString& text)
{
    QFont font(QString::fromStdString(platform::LoadMusicFont()));
    font.setPixelSize(static_cast<int>(height * kMusicPixelsPerButton));
    // A glyph taller or wider than the button (the treble clefs with their
    // ottava figures) shrinks to fit it.
    const QRectF ink = QFontMetricsF(font).tightBoundingRect(text);
    const double longest = std::max(ink.width(), ink.height());
    if (longest > height - kLabelMargin)
        font.setPixelSize(
            std::max(6, static_cast<int>(font.pixelSize() * (height - kLabelMargin) / longest)));
    return font;
}

QFont wordFont(int pixels)
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(pixels);
    // Whole-pixel glyphs: Qt's FreeType engines share one face per font
    // file, and a glyph drawn at a fraction of a pixel leaves that offset
    // on it, which the next outline read of text too large to cache (the
    // score's measure numbers at high zoom) then takes on.
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

// The words of a tool in lines: one, or two split at the space nearest the
// middle.
QStringList twoLines(const QString& text)
{
    int best = -1;
    for (int at = text.indexOf(QLatin1Char(' ')); at >= 0;
         at = text.indexOf(QLatin1Char(' '), at + 1))
        if (best < 0 || std::abs(at - text.size() / 2) < std::abs(best - text.size() / 2))
            best = at;
    if (best < 0)
        return {text};
    return {text.left(best), text.mid(best + 1)};
}

double widestLine(const QStringList& lines, const QFont& font)
{
    double widest = 0;
    for (const QString& line : lines)
        widest = std::max(widest, QFontMetricsF(font).horizontalAdvance(line));
    return widest;
}

// Whether `lines` at `pixels` fit a picture of `size`.
bool fits(const QStringList& lines, int pixels, QSize size)
{
    const QFont font = wordFont(pixels);
    return widestLine(lines, font) <= size.width() - kLabelMargin &&
           QFontMetricsF(font).height() * lines.size() <= size.height() - kLabelMargin + 1;
}

struct Label {
    QStringList lines;
    int pixels;
};

// The words at the largest size up to half the height that fits, in one
// line while that is at least kToolLabelPixels, else in two.
Label fitLabel(const QString& text, QSize size)
{
    const QStringList one{text};
    const QStringList two = twoLines(text);
    for (int pixels = size.height() / 2; pixels >= kToolLabelPixels; --pixels)
        if (fits(one, pixels, size))
            return {one, pixels};
    for (int pixels = size.height() / 2; pixels >= kToolLabelPixels; --pixels)
        if (fits(two, pixels, size))
            return {two, pixels};
    return {one, kToolLabelPixels};
}

// The width the words of a tool need at kToolLabelPixels: in one line, or
// in two when those are narrower and fit the height.
int labelWidth(const QString& text)
{
    const QFont font = wordFont(kToolLabelPixels);
    const QStringList two = twoLines(text);
    double width = widestLine({text}, font);
    if (two.size() == 2 && QFontMetricsF(font).height() * 2 <= kToolButtonSize - kLabelMargin + 1)
        width = std::min(width, widestLine(two, font));
    return static_cast<int>(std::ceil(width)) + kLabelMargin;
}

// Draws its picture when it is first shown, and from then on is the icon of
// that picture.
class CToolPictureEngine : public QIconEngine
{
public:
    CToolPictureEngine(int id, QSize size) : m_nId(id), m_Size(size) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        drawn().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return drawn().pixmap(size, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return drawn().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode /*mode*/, QIcon::State /*state*/) override
    {
        return {m_Size};
    }
    QIconEngine* clone() const override { return new CToolPictureEngine(m_nId, m_Size); }

private:
    const QIcon& drawn()
    {
        if (!m_Icon)
            m_Icon = QIcon(DrawToolPicture(m_nId, m_Size));
        return *m_Icon;
    }

    int m_nId;
    QSize m_Size;
    std::optional<QIcon> m_Icon;
};

} // namespace

QIcon ToolPictureIcon(int id, QSize size)
{
    return QIcon(new CToolPictureEngine(id, size));
}

int ToolButtonWidth(std::span<const int> ids)
{
    int width = kToolButtonSize;
    for (const int id : ids) {
        const ToolPicture picture = PictureOfTool(id);
        if (!picture.bMusic && !picture.text.empty())
            width = std::max(width, labelWidth(QString::fromUtf8(picture.text.c_str())));
    }
    return width;
}

QPixmap DrawToolPicture(int id, QSize size)
{
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    const ToolPicture picture = PictureOfTool(id);
    const QString text = QString::fromUtf8(picture.text.c_str());
    if (text.isEmpty())
        return pixmap;
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(Qt::black);
    if (picture.bMusic) {
        const QFont font = musicFont(size.height(), text);
        painter.setFont(font);
        // Centre the ink, not the advance: music characters sit on the
        // baseline with much of their ink above or below it.
        const QRectF ink = QFontMetricsF(font).tightBoundingRect(text);
        painter.drawText(
            QPointF(size.width() / 2.0 - ink.center().x(), size.height() / 2.0 - ink.center().y()),
            text);
        return pixmap;
    }
    const Label label = fitLabel(text, size);
    painter.setFont(wordFont(label.pixels));
    painter.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter,
                     label.lines.join(QLatin1Char('\n')));
    return pixmap;
}

QPixmap DrawToolPicture(int id, int size)
{
    return DrawToolPicture(id, QSize(size, size));
}
