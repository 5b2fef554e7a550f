/*
 * Pins down the edge rules of the rectangles: left and top lie inside, right and bottom outside,
 * and one without positive width and height is empty. Combining, clipping and centring are judged
 * by the rectangle they leave behind, including the cases that must leave it untouched. Clipping
 * reads the global page image size, so its test sets that first.
 */
#include "store/page_resolution.h"
#include "store/srect.h"

#include <gtest/gtest.h>

namespace
{

// Compares the edges one by one, so two empty rectangles at different places are not the same.
bool same(const SRect& a, const SRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

constexpr SRect kSentinel{1, 2, 3, 4};

} // namespace

TEST(SRect, Predicates)
{
    struct Row {
        const char* name;
        bool actual;
        bool expected;
    };
    const SRect box{0, 0, 10, 10};
    // Overlapping and touching are looser than containing a point: x = 10 is outside the box, yet
    // a span or rectangle that starts at 10 still counts, and only 11 is apart.
    const Row rows[] = {
        {"zero width is empty", IsSRectEmpty({5, 0, 5, 10}), true},
        {"inverted is empty", IsSRectEmpty({0, 10, 10, 0}), true},
        {"unit box is not empty", IsSRectEmpty({0, 0, 1, 1}), false},
        {"left edge inside", PtInSRect(box, {0, 5}), true},
        {"right edge outside", PtInSRect(box, {10, 5}), false},
        {"bottom edge outside", PtInSRect(box, {5, 10}), false},
        {"InRange low inclusive", InRange(3, 3, 5), true},
        {"InRange high exclusive", InRange(5, 3, 5), false},
        {"spans overlapping", SpansOverlap(0, 10, 5, 15), true},
        {"spans containing", SpansOverlap(0, 10, 2, 3), true},
        {"a span ending where the other starts counts", SpansOverlap(0, 10, 10, 20), true},
        {"spans apart", SpansOverlap(0, 10, 11, 20), false},
        {"touching edges", SRectsTouch(box, {10, 10, 20, 20}), true},
        {"apart by one", SRectsTouch(box, {11, 0, 20, 10}), false},
        {"overlap in x", SRectsOverlapX(box, {5, 50, 15, 60}), true},
        {"overlap in x needs both non-empty", SRectsOverlapX(box, {5, 50, 5, 60}), false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.actual, row.expected) << row.name;
}

TEST(SRect, CombiningLeavesOutputAloneWhenAnInputIsEmpty)
{
    SRect out = kSentinel;
    EXPECT_FALSE(IntersectSRect(out, {0, 0, 10, 10}, {0, 0, 0, 0}));
    // A union with an empty rectangle fails; it does not return the other one.
    EXPECT_FALSE(UnionSRect(out, {0, 0, 0, 0}, {0, 0, 10, 10}));
    EXPECT_TRUE(same(out, kSentinel));

    // Takes the larger left and top and the smaller right and bottom: (0,5), (0,-5), (10,20) and
    // (10,5) give 5, 0, 10, 5.
    EXPECT_TRUE(IntersectSRect(out, {0, 0, 10, 10}, {5, -5, 20, 5}));
    EXPECT_TRUE(same(out, {5, 0, 10, 5}));
    EXPECT_FALSE(IntersectSRect(out, {0, 0, 10, 10}, {10, 0, 20, 10})) << "edges only";
    EXPECT_TRUE(UnionSRect(out, {0, 0, 10, 10}, {5, -5, 20, 5}));
    EXPECT_TRUE(same(out, {0, -5, 20, 10}));
}

TEST(SRect, ClipsToThePageImage)
{
    g_PageImageSize = {100, 50, 16};
    SRect out = kSentinel;
    EXPECT_FALSE(ClipSRectToPage(out, {5, 5, 5, 5}));
    EXPECT_TRUE(same(out, kSentinel)) << "an empty rectangle leaves the output unchanged";
    EXPECT_TRUE(ClipSRectToPage(out, {-10, -10, 200, 20}));
    EXPECT_TRUE(same(out, {0, 0, 100, 20}));
    EXPECT_FALSE(ClipSRectToPage(out, {150, 0, 200, 20})) << "wholly off the page";

    SRect r{10, 10, 20, 20};
    EXPECT_TRUE(InflateSRectClipped(r, 5, 5));
    EXPECT_TRUE(same(r, {5, 5, 25, 25}));
    // Growing by 10 reaches -5 on the left and top, which is cut to 0. False reports the cut, but
    // r has changed all the same.
    EXPECT_FALSE(InflateSRectClipped(r, 10, 10));
    EXPECT_TRUE(same(r, {0, 0, 35, 35}));
}

TEST(SRect, Centres)
{
    SRect inner{0, 0, 4, 2};
    EXPECT_TRUE(CentreSRectIn({10, 10, 21, 20}, inner));
    // The spare width is 11 - 4 = 7, halved to 3, so left is 13; the spare height of 8 puts top at
    // 14.
    EXPECT_TRUE(same(inner, {13, 14, 17, 16}));
    SRect wide{0, 0, 40, 2};
    // 40 does not fit into a width of 11, so nothing moves, not even vertically.
    EXPECT_FALSE(CentreSRectIn({10, 10, 21, 20}, wide));
    EXPECT_TRUE(same(wide, {0, 0, 40, 2}));
}
