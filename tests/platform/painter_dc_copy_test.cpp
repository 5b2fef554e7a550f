// Copies between device contexts over QPainter: whatever way a copy takes,
// it puts the pixels Qt's own drawing of the image puts, on images of each
// format and on a window painted into its backing store at its place.

#include "platform/painter_dc.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace painter_dc_copy
{
namespace
{

// A source whose every pixel differs from its neighbours', so that a copy
// from the wrong place or to the wrong place shows.
std::unique_ptr<CPainterDC> patternSource(int width, int height)
{
    auto source = CPainterDC::CreateImageDC(width, height, 96);
    auto* image = const_cast<QImage*>(source->Image());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image->setPixel(x, y, qRgb(x * 7 % 256, y * 13 % 256, (x + y) % 256));
    return source;
}

// The target as it was before the copy: grey.
QImage targetImage(QSize size, QImage::Format format, qreal ratio)
{
    QImage image(size, format);
    image.fill(QColor(90, 90, 90));
    image.setDevicePixelRatio(ratio);
    return image;
}

// The image copied into.
struct Target {
    QImage::Format format;
    qreal ratio;
    QSize size;
};

// The target's clip and viewport origin, and where the copy goes from where
// in the source (logical units of each).
struct Copy {
    QRect clip;
    QPoint origin;
    QRect copied;
    QPoint from;
};

struct CopyCase {
    const char* name;
    Target target;
    Copy copy;
};

// Small copies and copies of more than a megabyte, which go past the cache;
// the formats a backing store has and one of another kind; a ratio that
// scales what the painter draws.
const CopyCase kCases[] = {
    {"SmallIntoRgb",
     {QImage::Format_RGB32, 1, {64, 48}},
     {{5, 3, 40, 30}, {2, 1}, {0, 0, 50, 40}, {3, 4}}},
    {"SmallIntoArgb",
     {QImage::Format_ARGB32_Premultiplied, 1, {64, 48}},
     {{0, 0, 64, 48}, {0, 0}, {10, 7, 33, 21}, {1, 2}}},
    {"LargeIntoRgb",
     {QImage::Format_RGB32, 1, {900, 500}},
     {{13, 9, 860, 470}, {-3, 5}, {0, 0, 880, 480}, {7, 11}}},
    {"LargeIntoArgb",
     {QImage::Format_ARGB32_Premultiplied, 1, {900, 500}},
     {{1, 0, 898, 500}, {0, 0}, {3, 1, 894, 497}, {0, 0}}},
    {"LargeIntoAnotherFormat",
     {QImage::Format_RGB888, 1, {900, 500}},
     {{20, 20, 780, 430}, {0, 0}, {0, 0, 900, 500}, {5, 5}}},
    {"ScaledByTheRatio",
     {QImage::Format_ARGB32_Premultiplied, 2, {200, 160}},
     {{4, 4, 86, 66}, {0, 0}, {0, 0, 80, 60}, {9, 3}}},
};

class PainterDCCopy : public testing::TestWithParam<CopyCase>
{
};

TEST_P(PainterDCCopy, PutsWhatQtDrawsOfTheImage)
{
    const Target& t = GetParam().target;
    const Copy& c = GetParam().copy;
    const auto source =
        patternSource(c.copied.width() + c.from.x() + 4, c.copied.height() + c.from.y() + 4);
    QImage copied = targetImage(t.size, t.format, t.ratio);
    QImage expected = copied.copy();
    {
        CPainterDC dc(copied);
        dc.SetViewportOrg(c.origin.x(), c.origin.y());
        dc.IntersectClipRect(
            {c.clip.left(), c.clip.top(), c.clip.right() + 1, c.clip.bottom() + 1});
        ASSERT_TRUE(dc.BitBlt(c.copied.left(), c.copied.top(), c.copied.width(), c.copied.height(),
                              *source, c.from.x(), c.from.y(), SRCCOPY));
    }
    {
        QPainter painter(&expected);
        painter.setClipRect(c.clip.translated(c.origin));
        painter.drawImage(c.copied.translated(c.origin), *source->Image(),
                          QRect(c.from, c.copied.size()));
    }
    EXPECT_EQ(copied, expected);
}

INSTANTIATE_TEST_SUITE_P(Targets, PainterDCCopy, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<CopyCase>& info) {
                             return std::string(info.param.name);
                         });

// A window that copies the source over itself when painted.
class CopyingWidget : public QWidget
{
public:
    explicit CopyingWidget(const CPainterDC& source) : m_Source(source) {}

protected:
    void paintEvent(QPaintEvent* /*event*/) override
    {
        CPainterDC dc(*this);
        dc.IntersectClipRect({0, 4, width(), height()});
        dc.BitBlt(0, 0, width(), height(), m_Source, 2, 3, SRCCOPY);
    }

private:
    const CPainterDC& m_Source;
};

// A window paints into an image that holds more than the window (the
// backing store of its top-level window), moved by its place there and
// clipped to the region being painted: the copy lands there and nowhere
// else, small or past the cache.
TEST(PainterDCCopyIntoWindow, LandsAtTheWindowsPlaceInTheRegionPainted)
{
    for (const QSize size : {QSize(60, 40), QSize(1000, 600)}) {
        SCOPED_TRACE(size.width());
        const auto source = patternSource(size.width() + 4, size.height() + 4);
        CopyingWidget widget(*source);
        widget.resize(size);
        const QPoint place(17, 9);
        const QRegion painted = QRegion(0, 0, size.width() / 2, size.height()) +
                                QRegion(size.width() / 3, 5, 20, 30) +
                                QRegion(size.width() - 9, size.height() - 7, 9, 7);
        QImage store = targetImage(size + QSize(40, 30), QImage::Format_ARGB32_Premultiplied, 1);
        QImage expected = store.copy();
        widget.render(&store, place, painted, QWidget::RenderFlags());
        {
            QPainter painter(&expected);
            painter.setClipRegion(
                (painted & QRegion(0, 4, size.width(), size.height())).translated(place));
            painter.drawImage(place, *source->Image(), QRect(QPoint(2, 3), size));
        }
        EXPECT_EQ(store, expected);
    }
}

} // namespace
} // namespace painter_dc_copy
