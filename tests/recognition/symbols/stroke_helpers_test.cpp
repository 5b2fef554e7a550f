// The stroke helpers on drawn figures: dots found and refused by shape,
// size and margin; wedges found, and refused when straight or of a length
// outside the expected one; the reach of strokes.

#include "drawn_shapes.h"
#include "recognition/staff_raster.h"
#include "recognition/symbols/chord_marks.h"
#include "recognition/symbols/dot_finder.h"
#include "recognition/symbols/stroke_extents.h"
#include "recognition/symbols/wedge_finder.h"

#include <gtest/gtest.h>

#include <iterator>
#include <vector>

namespace
{

// Dot sizes of a staff with a line spacing of 20: 0.2 and 0.7 spacings.
constexpr int kMinDot = 4;
constexpr int kMaxDot = 14;

struct DotSearch {
    int result = 0;
    SRect found{};
};

DotSearch FindDot(const CTestPage& drawn, const SRect& window, int rightMargin = 0)
{
    CBuiltPage built(drawn);
    std::vector<std::int16_t> counts(1000);
    std::vector<std::int16_t> edges(2000);
    DotSearch search;
    search.result = FindDotInRect(built.Page(), window, counts.data(), edges.data(), kMinDot, kMaxDot,
                                  rightMargin, search.found);
    return search;
}

TEST(FindDotInRect, FindsADiscWithItsBox)
{
    for (int d : {6, 8, 10, 12}) {
        CTestPage page(120, 80, 0);
        DrawDisc(page, 40, 30, d);
        const DotSearch search = FindDot(page, SRect{30, 20, 80, 60});
        ASSERT_NE(search.result & 0xFFFF, 0) << d;
        EXPECT_NEAR(search.found.left, 40, 1) << d;
        EXPECT_NEAR(search.found.right, 40 + d - 1, 1) << d;
        EXPECT_NEAR(search.found.top, 30, 1) << d;
        EXPECT_NEAR(search.found.bottom, 30 + d, 1) << d;
        EXPECT_EQ(search.result & 0xFFFF, 40 + d - 1) << d; // the rightmost edge
    }
}

TEST(FindDotInRect, RefusesWhatIsNoDot)
{
    struct Case {
        const char* name;
        void (*draw)(CTestPage&);
    };
    const Case cases[] = {
        {"empty", [](CTestPage&) {}},
        {"ring", [](CTestPage& p) { DrawRing(p, 40, 30, 14, 3); }},
        {"tall bar", [](CTestPage& p) { DrawBar(p, 45, 28, 51, 42); }},
        {"wide bar", [](CTestPage& p) { DrawBar(p, 40, 34, 54, 40); }},
        {"too large", [](CTestPage& p) { DrawDisc(p, 40, 25, 20); }},
        {"too small", [](CTestPage& p) { DrawDisc(p, 40, 30, 3); }},
        {"thin stroke", [](CTestPage& p) { DrawStroke(p, 40, 30, 60, 45, 2); }},
    };
    for (const Case& c : cases) {
        CTestPage page(120, 80, 0);
        c.draw(page);
        EXPECT_EQ(FindDot(page, SRect{30, 20, 80, 60}).result & 0xFFFF, 0) << c.name;
    }
}

TEST(FindDotInRect, RightMarginKeepsDotsOffTheWindowsEdge)
{
    CTestPage page(120, 80, 0);
    DrawDisc(page, 60, 30, 10); // right edge 69
    EXPECT_NE(FindDot(page, SRect{30, 20, 80, 60}, 0).result, 0);
    EXPECT_NE(FindDot(page, SRect{30, 20, 80, 60}, 10).result, 0); // 69 < 70
    EXPECT_EQ(FindDot(page, SRect{30, 20, 80, 60}, 11).result, 0); // 69 >= 69
}

TEST(FindDotInRect, SeveralDotsOneWindowAfterTheOther)
{
    CTestPage page(200, 80, 0);
    for (int k = 0; k < 3; ++k)
        DrawDisc(page, 40 + 24 * k, 30, 10);
    SRect window{30, 20, 70, 60};
    std::vector<int> lefts;
    for (int k = 0; k < 4; ++k) {
        const DotSearch search = FindDot(page, window);
        const int right = search.result & 0xFFFF;
        if (right == 0)
            break;
        lefts.push_back(search.found.left);
        window.left = static_cast<std::int16_t>(right);
        window.right = static_cast<std::int16_t>(right + 30);
    }
    ASSERT_EQ(lefts.size(), 3u);
    EXPECT_NEAR(lefts[0], 40, 1);
    EXPECT_NEAR(lefts[1], 64, 1);
    EXPECT_NEAR(lefts[2], 88, 1);
}

// A note's dot stands in a space clear of the staff lines. A figure cut off
// at a line, the ink going on beyond it (a fingering's 1 crossing a line
// beside a sixteenth read that note dotted), is part of another sign.
TEST(DotCutAtAStaffLine, APieceOfASignCrossingTheLineIsNoDot)
{
    // The line's middle row 40, three rows thick (39 to 41).
    const std::vector<int> lines = {40};
    constexpr int kThickness = 3;
    struct Case {
        const char* name;
        void (*draw)(CTestPage&);
        SRect figure;
        bool cut;
    };
    const Case cases[] = {
        {"a digit's head on the line, its stroke going on below",
         [](CTestPage& p) {
             DrawDisc(p, 50, 31, 9);
             DrawBar(p, 52, 42, 57, 52);
         },
         {50, 31, 58, 40}, true},
        {"a piece under the line, the stroke going on above",
         [](CTestPage& p) {
             DrawBar(p, 52, 28, 57, 39);
             DrawDisc(p, 50, 42, 9);
         },
         {50, 42, 58, 51}, true},
        {"a dot resting on the line, white beyond it",
         [](CTestPage& p) { DrawDisc(p, 50, 31, 9); }, {50, 31, 58, 40}, false},
        {"a dot in the space above, clear of the line, ink below it",
         [](CTestPage& p) {
             DrawDisc(p, 50, 25, 9);
             DrawBar(p, 52, 42, 57, 52);
         },
         {50, 25, 58, 34}, false},
    };
    for (const Case& c : cases) {
        CTestPage page(120, 80, 0);
        DrawBar(page, 0, 39, 120, 42);
        c.draw(page);
        CBuiltPage built(page);
        EXPECT_EQ(DotCutAtAStaffLine(built.Page(), c.figure, lines, kThickness), c.cut) << c.name;
    }
}

// A dot stands clear of the ink above and below it. Right of a ledger-line
// sixteenth of D0392410 the next sixteenth's stem, a pixel wider over four
// rows, was taken for the first note's dot: that note was read dotted and
// every note after it in the measure an eighth of a beat late.
TEST(DotOnAStroke, APieceOfAStemIsNoDot)
{
    // The page's pixels right of the sixteenth's head (its ledger line's
    // end at the left); the stem runs down columns 15 to 18.
    static constexpr const char* kStemBesideAHead[] = {
        "............###############...",
        "...............####...........",
        "...............####...........",
        "...............###............",
        "...............###............",
        "...............###............",
        "...............###............",
        "...............###............",
        "...............###............",
        "...............###............",
        "...............###............",
        "................#.............",
        "#...............#.............",
        "##..............#.............",
        "##..............##............",
        "##..............##............",
        "###............####...........",
        "####...........####...........",
        "########.......###............",
        "#######.......###.............",
        "#######........##.............",
        "#######........##.............",
        "##.............##.............",
        "...............##.............",
        "...............###............",
        "..............####............",
        "...............###............",
        "...............##.............",
        "...............###............",
        "...............###............",
        "...............###............",
        "...............###............",
    };
    const auto scanned = [](CTestPage& p) {
        DrawRows(p, 40, 20, kStemBesideAHead);
    };
    struct Case {
        const char* name;
        void (*draw)(CTestPage&);
        SRect figure;
        bool onStroke;
    };
    const Case cases[] = {
        {"the stem's wider rows, as the dot search found them", scanned, {55, 36, 58, 40}, true},
        {"a dot alone", [](CTestPage& p) { DrawDisc(p, 50, 30, 8); }, {50, 30, 58, 38}, false},
        {"a dot under a stem's end", [](CTestPage& p) {
             DrawDisc(p, 50, 30, 8);
             DrawBar(p, 53, 10, 56, 30);
         },
         {50, 30, 58, 38}, false},
        {"a dot on a stem's foot", [](CTestPage& p) {
             DrawDisc(p, 50, 30, 8);
             DrawBar(p, 53, 38, 56, 60);
         },
         {50, 30, 58, 38}, false},
        {"a stroke drawn through a disc", [](CTestPage& p) {
             DrawDisc(p, 50, 30, 8);
             DrawBar(p, 53, 10, 56, 60);
         },
         {50, 30, 58, 38}, true},
    };
    for (const Case& c : cases) {
        CTestPage page(120, 80, 0);
        c.draw(page);
        CBuiltPage built(page);
        EXPECT_EQ(DotOnAStroke(built.Page(), c.figure), c.onStroke) << c.name;
    }
}

// A staccato stands alone: the ball at the end of a numeral's stroke (a
// tuplet's 3 over a chord) was taken for one. A disc above a chord is a
// staccato; the same disc ending a stroke that leaves the window is not.
TEST(FindStaccatos, ADotJoinedToOtherInkIsNoStaccato)
{
    const SRect group{90, 60, 112, 100};
    for (const bool joined : {false, true}) {
        CTestPage page(200, 120, 0);
        DrawDisc(page, 98, 48, 6);
        if (joined)
            DrawStroke(page, 103, 51, 124, 30, 3);
        CBuiltPage built(page);
        std::vector<std::int16_t> rows(1000);
        std::vector<std::int16_t> edges(2000);
        SRect above{}, below{};
        EXPECT_EQ(FindStaccatos(built.Page(), group, 10, rows.data(), edges.data(), above, below),
                  joined ? 0u : kMarkStaccatoAbove)
            << (joined ? "joined" : "alone");
    }
}

struct WedgeSearch {
    int result = 0;
    SRect found{};
};

WedgeSearch FindWedge(const CTestPage& drawn, const SRect& window, int length)
{
    CBuiltPage built(drawn);
    std::vector<std::int16_t> upper(4000);
    std::vector<std::int16_t> lower(4000);
    WedgeSearch search;
    search.result = IsWedgeAt(built.Page(), window, 10, length, upper.data(), lower.data(), search.found);
    return search;
}

TEST(IsWedgeAt, FindsAnAccentWithItsBox)
{
    CTestPage page(200, 120, 0);
    DrawAccent(page, 110, 60, 24, 14, 2.5);
    const WedgeSearch search = FindWedge(page, SRect{80, 48, 120, 72}, 20);
    ASSERT_EQ(search.result, 1);
    EXPECT_NEAR(search.found.right, 110, 2);
    EXPECT_LE(search.found.left, 100);
    EXPECT_GE(search.found.left, 84);
    EXPECT_LE(search.found.top, 56);
    EXPECT_GE(search.found.bottom, 64);
}

TEST(IsWedgeAt, RefusesStrokesThatAreNoWedge)
{
    struct Case {
        const char* name;
        void (*draw)(CTestPage&);
    };
    const Case cases[] = {
        {"empty", [](CTestPage&) {}},
        {"straight stroke", [](CTestPage& p) { DrawStroke(p, 80, 60, 112, 60, 3); }},
        {"slanted stroke", [](CTestPage& p) { DrawStroke(p, 80, 52, 112, 66, 3); }},
        {"opening right", [](CTestPage& p) {
             DrawStroke(p, 86, 60, 110, 53, 2.5);
             DrawStroke(p, 86, 60, 110, 67, 2.5);
         }},
        {"dot", [](CTestPage& p) { DrawDisc(p, 94, 54, 10); }},
    };
    for (const Case& c : cases) {
        CTestPage page(200, 120, 0);
        c.draw(page);
        EXPECT_EQ(FindWedge(page, SRect{80, 48, 120, 72}, 20).result, 0) << c.name;
    }
}

// The expected length m takes traced lengths n from m - m/4 to 3 m: with
// m = 8 a wedge traced over 6 columns passes and one over 4 does not.
TEST(IsWedgeAt, TheStrokeLengthMustFitTheExpectedOne)
{
    const auto traced = [](int drawnLength, int expected) {
        CTestPage page(200, 120, 0);
        DrawAccent(page, 100, 60, drawnLength, 8, 2.0);
        const WedgeSearch search = FindWedge(page, SRect{static_cast<std::int16_t>(100 - drawnLength), 52, 104, 68},
                                             expected);
        return search.result == 1 ? search.found.right - search.found.left : 0;
    };
    EXPECT_EQ(traced(5, 8), 6);
    EXPECT_EQ(traced(4, 4), 4); // a shorter drawing, traced over 4 columns...
    EXPECT_EQ(traced(4, 8), 0); // ...is too short for m = 8
    EXPECT_EQ(traced(7, 4), 8);
    EXPECT_EQ(traced(7, 2), 0); // 8 > 3 x 2
    EXPECT_EQ(traced(60, 8), 0);
    EXPECT_GT(traced(24, 8), 0);
}

TEST(StrokeExtents, WidestReachOfTheRowsAroundAColumn)
{
    CTestPage page(100, 40, 0);
    DrawBar(page, 30, 10, 51, 11); // reaches 20 left of 50
    DrawBar(page, 40, 12, 51, 13); // 10
    DrawBar(page, 30, 14, 51, 15); // 20 again
    DrawBar(page, 50, 16, 90, 17); // 39 right of 50, but 40 wide
    CBuiltPage built(page);
    CRowRunCache rows(built.Page(), 0, built.Page().Height());
    EXPECT_EQ(FindRowOfWidestLeftExtent(rows, 50, 8, 16, 0, 30), 10);
    EXPECT_EQ(FindRowOfWidestLeftExtent(rows, 50, 8, 16, 1, 30), 14);
    EXPECT_EQ(FindRowOfWidestLeftExtent(rows, 50, 12, 11, 1, 30), 12); // empty range
    EXPECT_EQ(FindRowOfWidestRightExtent(rows, 50, 8, 17, 0, 30), 10); // the first reaching 1
    EXPECT_EQ(FindRowOfWidestRightExtent(rows, 50, 8, 17, 0, 41), 16);
}

} // namespace
