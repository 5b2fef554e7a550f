// Ties and slurs drawn with a thickness into images: a filled curve is one
// lens from end to end as thick as asked, an outlined one is hollow.

#include "../view/recording_dc.h"
#include "geometry/bezier_curve.h"
#include "platform/painter_dc.h"

#include <QImage>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>

namespace
{

bool inked(const QImage& image, int x, int y)
{
    return qGray(image.pixel(x, y)) < 128;
}

// The number of 8-connected regions of ink.
int inkRegions(const QImage& image)
{
    const int w = image.width();
    const int h = image.height();
    std::vector<char> seen(static_cast<std::size_t>(w) * h, 0);
    int regions = 0;
    std::vector<std::pair<int, int>> stack;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (seen[y * w + x] || !inked(image, x, y))
                continue;
            ++regions;
            stack.push_back({x, y});
            seen[y * w + x] = 1;
            while (!stack.empty()) {
                const auto [cx, cy] = stack.back();
                stack.pop_back();
                for (int ny = std::max(0, cy - 1); ny <= std::min(h - 1, cy + 1); ++ny)
                    for (int nx = std::max(0, cx - 1); nx <= std::min(w - 1, cx + 1); ++nx)
                        if (!seen[ny * w + nx] && inked(image, nx, ny)) {
                            seen[ny * w + nx] = 1;
                            stack.push_back({nx, ny});
                        }
            }
        }
    return regions;
}

struct Ink {
    SPoint leftmost{10000, 0};
    SPoint rightmost{-1, 0};

    int thickest = 0; // the most ink pixels in one column
};

Ink measureInk(const QImage& image)
{
    Ink ink;
    for (int x = 0; x < image.width(); ++x) {
        int column = 0;
        for (int y = 0; y < image.height(); ++y) {
            if (!inked(image, x, y))
                continue;
            ++column;
            if (x < ink.leftmost.x)
                ink.leftmost = {x, y};
            if (x >= ink.rightmost.x)
                ink.rightmost = {x, y};
        }
        ink.thickest = std::max(ink.thickest, column);
    }
    return ink;
}

BezierCurve madeCurve(SPoint p0, SPoint p3, bool tie)
{
    BezierCurve c;
    c.p0 = p0;
    c.p3 = p3;
    CurveControlPoints(c, tie);
    return c;
}

} // namespace

TEST(CurveDrawing, FilledCurveIsOneLensAsThickAsAsked)
{
    struct Row {
        const char* name;
        bool tie;
        int length;
        int thickness;
    };
    const Row rows[] = {
        {"thin tie", true, 120, 2},
        {"tie", true, 300, 4},
        {"long slur", false, 520, 6},
        {"heavy slur", false, 240, 8},
    };
    for (const Row& row : rows) {
        const auto dc = CPainterDC::CreateImageDC(600, 300, 96);
        const SPoint p0{40, 200};
        const SPoint p3{40 + row.length, 200};
        ASSERT_EQ(DrawThickCurve(*dc, madeCurve(p0, p3, row.tie), row.thickness, true), 1);
        const QImage& image = *dc->Image();
        EXPECT_EQ(inkRegions(image), 1) << row.name;
        const Ink ink = measureInk(image);
        // The lens ends in the two end points: they are inked, and nothing
        // reaches more than a pixel past them.
        EXPECT_TRUE(inked(image, p0.x, p0.y)) << row.name;
        EXPECT_TRUE(inked(image, p3.x, p3.y)) << row.name;
        EXPECT_LE(std::abs(ink.leftmost.x - p0.x), 1) << row.name;
        EXPECT_LE(std::abs(ink.rightmost.x - p3.x), 1) << row.name;
        EXPECT_LE(std::abs(ink.thickest - row.thickness), 2) << row.name;
    }
}

TEST(CurveDrawing, OutlineLeavesTheInsideEmpty)
{
    const auto dc = CPainterDC::CreateImageDC(600, 300, 96);
    const BezierCurve c = madeCurve({40, 200}, {440, 200}, false);
    ASSERT_EQ(DrawThickCurve(*dc, c, 10, false), 1);
    const QImage& image = *dc->Image();
    const int middle = CurveYAtX(240, c, 10);
    EXPECT_FALSE(inked(image, 240, middle)) << "the middle of the band is empty";
    bool above = false;
    bool below = false;
    for (int y = middle - 8; y < middle; ++y)
        above = above || inked(image, 240, y);
    for (int y = middle + 1; y <= middle + 8; ++y)
        below = below || inked(image, 240, y);
    EXPECT_TRUE(above && below) << "both edges are drawn";

    const auto filled = CPainterDC::CreateImageDC(600, 300, 96);
    ASSERT_EQ(DrawThickCurve(*filled, c, 10, true), 1);
    EXPECT_TRUE(inked(*filled->Image(), 240, middle));
}

TEST(CurveDrawing, ThicknessOneIsThePlatformBezier)
{
    const auto image = CPainterDC::CreateImageDC(300, 200, 96);
    CRecordingDC dc(*image);
    const BezierCurve c = madeCurve({20, 150}, {260, 150}, true);
    ASSERT_EQ(DrawThickCurve(dc, c, 1, true), 1);
    EXPECT_EQ(dc.Count("curve"), 1);
    EXPECT_EQ(dc.Count("line"), 0);
    dc.Clear();
    ASSERT_EQ(DrawThickCurve(dc, c, 2, true), 1);
    EXPECT_EQ(dc.Count("curve"), 0);
    EXPECT_GT(dc.Count("fill"), 0) << "filled row by row on a raster device";
    EXPECT_EQ(dc.Count("polygon"), 0);
    dc.Clear();
    ASSERT_EQ(DrawThickCurve(dc, c, 2, false), 1);
    EXPECT_EQ(dc.Count("polygon"), 0);
    EXPECT_GT(dc.Count("line"), 0) << "outlined edge by edge";
    dc.Clear();
    EXPECT_EQ(DrawThickCurve(dc, c, 0, true), 0);
    const BezierCurve dot = madeCurve({20, 150}, {20, 150}, true);
    EXPECT_EQ(DrawThickCurve(dc, dot, 3, true), 0);
    EXPECT_TRUE(dc.m_aCalls.empty());
}

namespace
{

// Draws into an image as a printer or a PDF page is drawn: the filled lens
// goes to the device as a polygon.
class CVectorDC : public CRecordingDC
{
public:
    using CRecordingDC::CRecordingDC;
    bool IsRaster() const override { return false; }
};

// True when every ink pixel of `a` has ink of `b` at most one pixel away.
bool inkNear(const QImage& a, const QImage& b)
{
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            if (!inked(a, x, y))
                continue;
            bool near = false;
            for (int ny = std::max(0, y - 1); ny <= std::min(a.height() - 1, y + 1) && !near; ++ny)
                for (int nx = std::max(0, x - 1); nx <= std::min(a.width() - 1, x + 1) && !near;
                     ++nx)
                    near = inked(b, nx, ny);
            if (!near)
                return false;
        }
    return true;
}

int inkCount(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += inked(image, x, y) ? 1 : 0;
    return count;
}

} // namespace

// A raster device fills the lens row by row itself; a printer gets the
// polygon with its outline. Both ink the same shape within a pixel, with
// about as much ink, for flat and steep, short and long curves.
TEST(CurveDrawing, RowsInkThePolygonsShape)
{
    struct Row {
        const char* name;
        SPoint p0;
        SPoint p3;
        bool tie;
        int thickness;
    };
    const Row rows[] = {
        {"short tie", {30, 150}, {130, 150}, true, 3},
        {"long slur", {20, 200}, {560, 170}, false, 8},
        {"falling slur", {40, 60}, {300, 240}, false, 5},
        {"steep slur", {300, 20}, {320, 280}, false, 6},
        {"slur right to left", {500, 100}, {80, 130}, false, 4},
    };
    for (const Row& row : rows) {
        const BezierCurve c = madeCurve(row.p0, row.p3, row.tie);
        const auto raster = CPainterDC::CreateImageDC(600, 300, 96);
        ASSERT_EQ(DrawThickCurve(*raster, c, row.thickness, true), 1) << row.name;
        const auto vectorImage = CPainterDC::CreateImageDC(600, 300, 96);
        CVectorDC vector(*vectorImage);
        ASSERT_EQ(DrawThickCurve(vector, c, row.thickness, true), 1) << row.name;
        ASSERT_GT(vector.Count("polygon"), 0) << row.name;
        const QImage& rows = *raster->Image();
        const QImage& polygon = *vectorImage->Image();
        EXPECT_TRUE(inkNear(rows, polygon)) << row.name;
        EXPECT_TRUE(inkNear(polygon, rows)) << row.name;
        const int drawn = inkCount(rows);
        const int reference = inkCount(polygon);
        EXPECT_LE(std::abs(drawn - reference), reference / 20) << row.name << ": " << drawn
                                                               << " against " << reference;
        EXPECT_EQ(inkRegions(rows), 1) << row.name;
    }
}

// The walk draws exactly the pixels it drew when every step was worked out
// in full: a digest of each image, for ties and slurs of every slant,
// length and thickness, filled and outlined.
TEST(CurveDrawing, EveryCurveKeepsItsPixels)
{
    struct Row {
        const char* name;
        SPoint p0;
        SPoint p3;
        bool tie;
        int thickness;
        bool fill;
        std::uint64_t digest;
    };
    const Row rows[] = {
        {"short tie", {40, 150}, {90, 150}, true, 2, true, 14774060769751573900ULL},
        {"tie", {40, 150}, {340, 150}, true, 4, true, 14727450933716142106ULL},
        {"slur rising", {30, 250}, {400, 60}, false, 6, true, 649113076545587850ULL},
        {"slur falling", {30, 40}, {560, 270}, false, 8, true, 15585371350471562147ULL},
        {"slur backwards", {500, 120}, {60, 180}, false, 5, true, 17399346334280979388ULL},
        {"steep slur", {200, 20}, {230, 280}, false, 3, true, 3407550507202826527ULL},
        {"outlined slur", {40, 200}, {440, 200}, false, 10, false, 7963931804217182361ULL},
        {"outlined tie", {60, 100}, {300, 140}, true, 7, false, 788901789300774804ULL},
    };
    for (const Row& row : rows) {
        const auto dc = CPainterDC::CreateImageDC(600, 300, 96);
        ASSERT_EQ(DrawThickCurve(*dc, madeCurve(row.p0, row.p3, row.tie), row.thickness, row.fill), 1);
        const QImage& image = *dc->Image();
        // FNV-1a over the pixels' colours, row by row.
        std::uint64_t digest = 14695981039346656037ULL;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                digest ^= image.pixel(x, y) & 0xFFFFFFu;
                digest *= 1099511628211ULL;
            }
        EXPECT_EQ(digest, row.digest) << row.name;
    }
}
