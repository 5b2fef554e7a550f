// Shape moments against a brute-force reference that reads the pixels, one
// pass per sum; the same glyph moved keeps them; degenerate rectangles give
// none.

#include "drawn_shapes.h"
#include "recognition/engraved_pages.h"
#include "recognition/symbol_truth.h"
#include "recognition/symbols/shape_moments.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{

// M(p, q) of the rectangle read from the pixels.
double ReferenceMoment(const CTestPage& page, int left, int top, int right, int bottom, int p, int q)
{
    const int w = right - left;
    const int h = bottom - top;
    // Half the diagonal scales the offsets, so normalised coordinates stay within -1 to 1 at any
    // size. A 30 by 40 rectangle gives r = 25 and puts its leftmost column at -15 / 25 = -0.6.
    const double r = std::sqrt(double(w) * w + double(h) * h) / 2.0;
    double sum = 0.0;
    int area = 0;
    for (int x = left; x < right; ++x)
        for (int y = top; y < bottom; ++y)
            if (page.Black(x, y)) {
                ++area;
                // w / 2 and h / 2 divide as integers, so the origin falls on a whole pixel: width
                // 70 gives offsets -35 to 34, width 71 gives -35 to 35.
                sum += std::pow((x - left - w / 2) / r, p) * std::pow((y - top - h / 2) / r, q);
            }
    // With no black pixel the quotient would be 0 / 0. A rectangle under two pixels wide or high
    // has moments of 0 even where it holds black.
    return area == 0 || w < 2 || h < 2 ? 0.0 : sum / area;
}

// Both pages must hold the same drawing: the moments come from built, the reference sums from
// page. The M values compared are taken about the rectangle's middle, I1 and I2 about the
// centroid.
void ExpectMatchesReference(const CTestPage& page, CRecognitionPage& built, int left, int top, int right,
                            int bottom)
{
    ShapeMoments moments;
    moments.Compute(built, left, top, right, bottom);
    const auto M = [&](int p, int q) { return ReferenceMoment(page, left, top, right, bottom, p, q); };
    constexpr double kTolerance = 1e-12;
    const double cx = M(1, 0);
    const double cy = M(0, 1);
    EXPECT_NEAR(moments.m_dCentroidX, cx, kTolerance);
    EXPECT_NEAR(moments.m_dCentroidY, cy, kTolerance);
    EXPECT_NEAR(moments.m_dM20, M(2, 0), kTolerance);
    EXPECT_NEAR(moments.m_dM02, M(0, 2), kTolerance);
    EXPECT_NEAR(moments.m_dM11, M(1, 1), kTolerance);
    EXPECT_NEAR(moments.m_dM30, M(3, 0), kTolerance);
    EXPECT_NEAR(moments.m_dM03, M(0, 3), kTolerance);
    EXPECT_NEAR(moments.m_dM21, M(2, 1), kTolerance);
    EXPECT_NEAR(moments.m_dM12, M(1, 2), kTolerance);
    // The moments are already divided by the area, so moving them to the centroid only takes away
    // the product of the two means.
    const double mu20 = M(2, 0) - cx * cx;
    const double mu02 = M(0, 2) - cy * cy;
    const double mu11 = M(1, 1) - cx * cy;
    EXPECT_NEAR(moments.I1(), mu20 + mu02, kTolerance);
    // I1 and I2 are the sum and the difference of the second moments along the shape's principal
    // axes, so turning the shape leaves them alone.
    EXPECT_NEAR(moments.I2(), std::sqrt((mu20 - mu02) * (mu20 - mu02) + 4 * mu11 * mu11), 1e-9);
    // A moment asked for by its order must agree with the stored m_dM21 checked above.
    EXPECT_NEAR(moments.M(built, 2, 1), M(2, 1), kTolerance);
}

TEST(ShapeMoments, MatchTheReferenceOnDrawnGlyphs)
{
    CTestPage page(300, 120, 0);
    DrawDisc(page, 10, 10, 24);
    DrawRing(page, 60, 10, 30, 4);
    DrawAccent(page, 150, 30, 30, 20, 3);
    DrawStroke(page, 180, 10, 200, 60, 5);
    DrawStroke(page, 200, 60, 240, 40, 3);
    CBuiltPage built(page);
    ExpectMatchesReference(page, built.Page(), 8, 8, 36, 36);
    ExpectMatchesReference(page, built.Page(), 58, 8, 95, 45);
    ExpectMatchesReference(page, built.Page(), 115, 15, 155, 45);
    // The two strokes meet at (200, 60) and are measured together as one slanted shape.
    ExpectMatchesReference(page, built.Page(), 175, 5, 245, 70);
    ExpectMatchesReference(page, built.Page(), 175, 5, 246, 70); // odd width
}

TEST(ShapeMoments, MatchTheReferenceOnRandomPages)
{
    std::mt19937 random(61);
    for (int round = 0; round < 5; ++round) {
        CTestPage page(120, 90, round % 2);
        page.Randomise(random, false);
        CBuiltPage built(page);
        // The largest corner plus the largest side just reaches the page's edge, 100 + 20 = 120
        // and 70 + 20 = 90, so no rectangle leaves the page. Sides start at 2, which keeps out the
        // degenerate sizes.
        std::uniform_int_distribution<int> x(0, 100);
        std::uniform_int_distribution<int> y(0, 70);
        std::uniform_int_distribution<int> side(2, 20);
        for (int k = 0; k < 10; ++k) {
            const int left = x(random);
            const int top = y(random);
            ExpectMatchesReference(page, built.Page(), left, top, left + side(random), top + side(random));
        }
    }
}

// Glyphs and rectangle shift together by (97, 111), so each pixel keeps its offset from the
// rectangle's corner and the sums should not change.
TEST(ShapeMoments, AMovedGlyphKeepsThem)
{
    CTestPage first(200, 200, 0);
    CTestPage moved(200, 200, 1);
    DrawAccent(first, 60, 40, 30, 16, 3);
    DrawDisc(first, 20, 60, 12);
    DrawAccent(moved, 60 + 97, 40 + 111, 30, 16, 3);
    DrawDisc(moved, 20 + 97, 60 + 111, 12);
    CBuiltPage a(first);
    CBuiltPage b(moved);
    ShapeMoments ma;
    ShapeMoments mb;
    ma.Compute(a.Page(), 15, 20, 70, 75);
    mb.Compute(b.Page(), 15 + 97, 20 + 111, 70 + 97, 75 + 111);
    EXPECT_EQ(ma.m_nArea, mb.m_nArea);
    for (int k = 1; k <= 6; ++k)
        EXPECT_DOUBLE_EQ(ma.I(k), mb.I(k)) << k;
}

TEST(ShapeMoments, DegenerateRectanglesHaveNone)
{
    CTestPage page(50, 50, 0);
    DrawBar(page, 10, 10, 30, 30);
    CBuiltPage built(page);
    struct Case {
        const char* name;
        int left, top, right, bottom;
        int area;
    };
    // The area is still counted where the moments are 0: one column of eight rows inside the bar
    // gives 8.
    const Case cases[] = {
        {"one column", 12, 12, 13, 20, 8},
        {"one row", 12, 12, 20, 13, 8},
        {"white", 35, 35, 45, 45, 0},
        {"empty", 20, 20, 20, 20, 0},
    };
    for (const Case& c : cases) {
        ShapeMoments moments;
        moments.Compute(built.Page(), c.left, c.top, c.right, c.bottom);
        EXPECT_EQ(moments.m_nArea, c.area) << c.name;
        for (int k = 1; k <= 6; ++k)
            EXPECT_EQ(moments.I(k), 0.0) << c.name << " I" << k;
        EXPECT_EQ(moments.M(built.Page(), 1, 1), 0.0) << c.name;
    }
}

// Every note head and dynamic mark of the engraved symbol pages.
TEST(ShapeMoments, MatchTheReferenceOnEngravedHeadsAndDynamics)
{
    for (const char* name : {"symbols_16-1", "symbols_20-1", "symbols_25-1"}) {
        SCOPED_TRACE(name);
        const CTestPage page = LoadEngravedPage(name);
        const nlohmann::json truth = LoadPageTruth(name);
        CBuiltPage built(page);
        int boxes = 0;
        for (const char* kind : {"NoteHead", "DynamicText"})
            for (const TruthSymbol& symbol : TruthSymbols(truth, kind)) {
                const SRect r = symbol.Rounded();
                ExpectMatchesReference(page, built.Page(), r.left, r.top, r.right, r.bottom);
                ++boxes;
            }
        // Without this a truth file that yields no symbols would pass with nothing compared.
        EXPECT_GT(boxes, 50);
    }
}

} // namespace
