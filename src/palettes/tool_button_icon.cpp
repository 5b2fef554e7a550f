#include "palettes/tool_button_icon.h"

#include "palettes/tool_pictures.h"
#include "platform/music_font_registry.h"

#include <QFont>
#include <QFontMetricsF>
#include <QIcon>
#include <QIconEngine>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <optional>

namespace
{

// The music font's size: a staff space of a quarter of it, so a note with
// its stem fills most of the button.
constexpr double kMusicPixelsPerButton = 0.62;

QFont pictureFont(const ToolPicture& picture, int size, const QString& text)
{
    if (picture.bMusic) {
        QFont font(QString::fromStdString(platform::LoadMusicFont()));
        font.setPixelSize(static_cast<int>(size * kMusicPixelsPerButton));
        // A glyph taller or wider than the button (the treble clefs with
        // their ottava figures) shrinks to fit it, as long words do.
        const QRectF ink = QFontMetricsF(font).tightBoundingRect(text);
        const double longest = std::max(ink.width(), ink.height());
        if (longest > size - 2)
            font.setPixelSize(
                std::max(6, static_cast<int>(font.pixelSize() * (size - 2) / longest)));
        return font;
    }
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(size / 2);
    // Long words shrink to fit the button.
    const double width = QFontMetricsF(font).horizontalAdvance(text);
    if (width > size - 2)
        font.setPixelSize(std::max(6, static_cast<int>(size / 2 * (size - 2) / width)));
    return font;
}

// Draws its picture when it is first shown, and from then on is the icon of
// that picture.
class CToolPictureEngine : public QIconEngine
{
public:
    CToolPictureEngine(int id, int size) : m_nId(id), m_nSize(size) {}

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
        return {QSize(m_nSize, m_nSize)};
    }
    QIconEngine* clone() const override { return new CToolPictureEngine(m_nId, m_nSize); }

private:
    const QIcon& drawn()
    {
        if (!m_Icon)
            m_Icon = QIcon(DrawToolPicture(m_nId, m_nSize));
        return *m_Icon;
    }

    int m_nId;
    int m_nSize;
    std::optional<QIcon> m_Icon;
};

} // namespace

QIcon ToolPictureIcon(int id, int size)
{
    return QIcon(new CToolPictureEngine(id, size));
}

QPixmap DrawToolPicture(int id, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    const ToolPicture picture = PictureOfTool(id);
    const QString text = QString::fromUtf8(picture.text.c_str());
    if (text.isEmpty())
        return pixmap;
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(Qt::black);
    const QFont font = pictureFont(picture, size, text);
    painter.setFont(font);
    // Centre the ink, not the advance: music characters sit on the baseline
    // with much of their ink above or below it.
    const QRectF ink = QFontMetricsF(font).tightBoundingRect(text);
    const QPointF origin(size / 2.0 - ink.center().x(), size / 2.0 - ink.center().y());
    painter.drawText(origin, text);
    return pixmap;
}
