// Solid fills through the device context over QPainter: whatever way a fill
// takes, it puts the pixels Qt's own filling of the areas puts, on images of
// each format and on a window painted into its backing store at its place.

#include "platform/painter_dc.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QWidget>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace painter_dc_fill
{
namespace
{

constexpr COLORREF kFill = RGB(200, 30, 110);

// The image filled into, grey before the fill.
struct Target {
    QImage::Format format;
    qreal ratio;
    QSize size;
};

QImage targetImage(const Target& target)
{
    QImage image(target.size, target.format);
    image.fill(QColor(90, 90, 90));
    image.setDevicePixelRatio(target.ratio);
    return image;
}

// The target's clip and viewport origin, and the areas filled (logical
// units; a rectangle's right and bottom excluded).
struct FillCase {
    const char* name;
    Target target;
    QRect clip;
    QPoint origin;
    std::vector<LRect> areas;
};

// Areas inside, across the clip's and the image's edges, wholly outside,
// empty and turned inside out; the formats a backing store has, one of
// another kind, and a ratio that scales what the painter draws.
const std::vector<LRect> kAreas = {
    {3, 4, 9, 5},     {10, 2, 11, 40},  {-5, -5, 6, 6},   {50, 30, 80, 60},
    {20, 20, 20, 30}, {30, 10, 25, 15}, {-40, 5, -30, 9}, {12, 12, 13, 13},
};

const FillCase kCases[] = {
    {"IntoRgb", {QImage::Format_RGB32, 1, {64, 48}}, {5, 3, 40, 30}, {2, 1}, kAreas},
    {"IntoArgb", {QImage::Format_ARGB32_Premultiplied, 1, {64, 48}}, {0, 0, 64, 48}, {0, 0}, kAreas},
    {"MovedAndClippedOut", {QImage::Format_ARGB32_Premultiplied, 1, {64, 48}}, {-20, -10, 25, 20},
     {-3, 5}, kAreas},
    {"IntoAnotherFormat", {QImage::Format_RGB888, 1, {64, 48}}, {4, 4, 50, 40}, {1, 1}, kAreas},
    {"ScaledByTheRatio", {QImage::Format_ARGB32_Premultiplied, 2, {160, 120}}, {4, 4, 60, 50},
     {0, 0}, kAreas},
};

class PainterDCFill : public testing::TestWithParam<FillCase>
{
};

TEST_P(PainterDCFill, PutsWhatQtFills)
{
    const FillCase& c = GetParam();
    QImage filled = targetImage(c.target);
    QImage expected = filled.copy();
    {
        CPainterDC dc(filled);
        dc.SetViewportOrg(c.origin.x(), c.origin.y());
        dc.IntersectClipRect({c.clip.left(), c.clip.top(), c.clip.right() + 1, c.clip.bottom() + 1});
        // Each area alone, then all at once in another colour over them.
        for (const LRect& area : c.areas)
            dc.FillSolidRect(area, RGB(10, 240, 20));
        dc.FillSolidRects(c.areas, kFill);
    }
    {
        QPainter painter(&expected);
        painter.setClipRect(c.clip.translated(c.origin));
        for (const QColor colour : {QColor(10, 240, 20), QColor(200, 30, 110)}) {
            for (const LRect& area : c.areas) {
                if (!area.IsEmpty())
                    painter.fillRect(
                        QRect(area.left, area.top, area.Width(), area.Height()).translated(c.origin),
                        colour);
            }
        }
    }
    EXPECT_EQ(filled, expected);
}

INSTANTIATE_TEST_SUITE_P(Targets, PainterDCFill, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<FillCase>& info) {
                             return std::string(info.param.name);
                         });

// A window that fills the areas when painted.
class FillingWidget : public QWidget
{
protected:
    void paintEvent(QPaintEvent* /*event*/) override
    {
        CPainterDC dc(*this);
        dc.IntersectClipRect({0, 4, width(), height()});
        dc.FillSolidRect({2, 2, width() - 2, 9}, kFill);
        dc.FillSolidRects(kAreas, kFill);
    }
};

// A window paints into an image that holds more than the window (the
// backing store of its top-level window), moved by its place there and
// clipped to the region being painted, of one rectangle or more: the fill
// lands there and nowhere else.
TEST(PainterDCFillIntoWindow, LandsAtTheWindowsPlaceInTheRegionPainted)
{
    const QSize size(60, 40);
    const QRegion one(3, 2, 40, 30);
    const QRegion several = QRegion(0, 0, 30, 40) + QRegion(20, 5, 20, 30) + QRegion(51, 33, 9, 7);
    for (const QRegion& painted : {one, several}) {
        SCOPED_TRACE(painted.rectCount());
        FillingWidget widget;
        widget.resize(size);
        const QPoint place(17, 9);
        QImage store = targetImage({QImage::Format_ARGB32_Premultiplied, 1, size + QSize(40, 30)});
        QImage expected = store.copy();
        widget.render(&store, place, painted, QWidget::RenderFlags());
        {
            // The region's corner goes to the place.
            const QPoint at = place - painted.boundingRect().topLeft();
            QPainter painter(&expected);
            painter.setClipRegion((painted & QRegion(0, 4, size.width(), size.height())).translated(at));
            painter.fillRect(QRect(2, 2, size.width() - 4, 7).translated(at), QColor(200, 30, 110));
            for (const LRect& area : kAreas) {
                if (!area.IsEmpty())
                    painter.fillRect(
                        QRect(area.left, area.top, area.Width(), area.Height()).translated(at),
                        QColor(200, 30, 110));
            }
        }
        EXPECT_EQ(store, expected);
    }
}

} // namespace
} // namespace painter_dc_fill
