// Copies between device contexts over QPainter: whatever way a copy takes,
// it puts the pixels Qt's own drawing of the image puts, on images of each
// format and on a window painted into its backing store at its place; so
// does a copy whose rows are picked from the source's rows.

#include "platform/painter_dc.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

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

// Rows picked from the source: runs of one row repeated, rows out of order,
// the first row again at the end.
const std::vector<int> kPickedRows = {3, 3, 3, 3, 0, 7, 7, 2, 5, 5, 5, 1, 6, 6, 4, 3, 0, 0, 9};

// What a picked copy puts: Qt's drawing of each picked row at its place.
QImage drawnRows(QImage target, const QImage& source, const QRegion& clip, QPoint at, int width,
                 int fromX)
{
    QPainter painter(&target);
    painter.setClipRegion(clip);
    for (std::size_t row = 0; row < kPickedRows.size(); ++row)
        painter.drawImage(QRect(at.x(), at.y() + static_cast<int>(row), width, 1), source,
                          QRect(fromX, kPickedRows[row], width, 1));
    return target;
}

class PainterDCCopyRows : public testing::TestWithParam<CopyCase>
{
};

// The copy's rectangle gives the left and width; its rows are the picked
// ones. The clips cut the run at the top and bottom rows' middles.
TEST_P(PainterDCCopyRows, PutsWhatQtDrawsOfEachPickedRow)
{
    const Target& t = GetParam().target;
    const Copy& c = GetParam().copy;
    const auto source = patternSource(c.copied.width() + c.from.x() + 4, 10);
    QImage copied = targetImage(t.size, t.format, t.ratio);
    const QImage before = copied.copy();
    {
        CPainterDC dc(copied);
        dc.SetViewportOrg(c.origin.x(), c.origin.y());
        dc.IntersectClipRect(
            {c.clip.left(), c.clip.top(), c.clip.right() + 1, c.clip.bottom() + 1});
        ASSERT_TRUE(dc.BitBltRows(c.copied.left(), c.copied.top(), c.copied.width(), *source,
                                  c.from.x(), kPickedRows));
    }
    EXPECT_EQ(copied, drawnRows(before, *source->Image(), QRegion(c.clip.translated(c.origin)),
                                c.copied.topLeft() + c.origin, c.copied.width(), c.from.x()));
}

// Into the image in memory one to one (each format a backing store has),
// cut by the clip at both ends; into another format and scaled by the
// ratio, through the painter.
const CopyCase kRowCases[] = {
    {"IntoRgb",
     {QImage::Format_RGB32, 1, {64, 48}},
     {{5, 7, 40, 12}, {2, 1}, {0, 4, 50, 0}, {3, 0}}},
    {"IntoArgb",
     {QImage::Format_ARGB32_Premultiplied, 1, {900, 60}},
     {{0, 0, 900, 60}, {-3, 5}, {10, 7, 870, 0}, {1, 0}}},
    {"IntoAnotherFormat",
     {QImage::Format_RGB888, 1, {64, 48}},
     {{5, 9, 40, 10}, {0, 0}, {2, 5, 50, 0}, {5, 0}}},
    {"ScaledByTheRatio",
     {QImage::Format_ARGB32_Premultiplied, 2, {200, 160}},
     {{4, 4, 86, 66}, {0, 0}, {3, 2, 80, 0}, {9, 0}}},
};

INSTANTIATE_TEST_SUITE_P(Targets, PainterDCCopyRows, testing::ValuesIn(kRowCases),
                         [](const testing::TestParamInfo<CopyCase>& info) {
                             return std::string(info.param.name);
                         });

// A window that copies picked rows of the source over itself when painted.
class RowCopyingWidget : public QWidget
{
public:
    explicit RowCopyingWidget(const CPainterDC& source) : m_Source(source) {}

protected:
    void paintEvent(QPaintEvent* /*event*/) override
    {
        CPainterDC dc(*this);
        dc.BitBltRows(0, 2, width(), m_Source, 2, kPickedRows);
    }

private:
    const CPainterDC& m_Source;
};

// In a backing store the rows land at the window's place, in the region
// painted only, each region's rectangle starting at its own row of the run.
TEST(PainterDCCopyIntoWindow, PickedRowsLandInTheRegionPainted)
{
    const QSize size(60, 30);
    const auto source = patternSource(size.width() + 4, 10);
    RowCopyingWidget widget(*source);
    widget.resize(size);
    const QPoint place(17, 9);
    const QRegion painted = QRegion(0, 0, 25, 9) + QRegion(30, 5, 20, 11) + QRegion(51, 13, 9, 17);
    QImage store = targetImage(size + QSize(40, 30), QImage::Format_ARGB32_Premultiplied, 1);
    const QImage before = store.copy();
    widget.render(&store, place, painted, QWidget::RenderFlags());
    EXPECT_EQ(store, drawnRows(before, *source->Image(), painted.translated(place),
                               place + QPoint(0, 2), size.width(), 2));
}

} // namespace
} // namespace painter_dc_copy
