// The scroll model of the score view: scroll units that keep a 16-bit
// scroll bar's range below 32767 at any zoom, exact pixel scrolling inside
// them, and the zoom steps.

#include "view/scroll_model.h"
#include "view/zoom_table.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// Checks how the scroll model maps a page larger than a 16-bit scroll bar can address onto whole
// scroll units plus a pixel offset. Each test gives a model its extent first, since units, ranges
// and limits come from it, then scrolls or recentres and reads the axes back. The pixel position
// is the position times the unit plus the offset, and the remainder is the offset the last
// position needs to reach the far edge. The last test covers the zoom steps, whose ratios supply
// scaled sizes.
struct ExtentRow {
    const char* name;
    LSize scaled;
    LSize client;
    // Where a page overflows its client, the range is the scrollable units plus the client: (40000
    // - 500) / 2 + 500 = 20250. For pages with a height, a line is a tenth of the client but at
    // least 10, and a page is the client less 20.
    int unitY, rangeY, remY, lineY, pageY;
};

TEST(ScrollModel, ExtentGivesUnitsRangeAndSteps)
{
    const ExtentRow rows[] = {
        {"tall page", {400, 40000}, {500, 500}, 2, 20250, 0, 50, 480},
        {"page that fits", {300, 400}, {500, 500}, 1, 400, 0, 50, 480},
        {"small client", {100, 1000}, {50, 50}, 1, 1000, 0, 10, 30},
        {"odd remainder", {400, 40001}, {500, 501}, 2, 20251, 0, 50, 481},
        {"empty page format", {0, 0}, {500, 500}, 1, 0, 0, 10, 20},
    };
    for (const ExtentRow& row : rows) {
        SCOPED_TRACE(row.name);
        CScrollModel model;
        model.SetExtent(row.scaled, row.client);
        EXPECT_EQ(model.Y().m_nUnit, row.unitY);
        EXPECT_EQ(model.Y().m_nRange, row.rangeY);
        EXPECT_EQ(model.Y().m_nRem, row.remY);
        EXPECT_EQ(model.Y().m_nLine, row.lineY);
        EXPECT_EQ(model.Y().m_nPage, row.pageY);
        // The empty format is left out, as this test sets no rule for the size kept for it.
        if (row.scaled.cy > 0) {
            EXPECT_EQ(model.ScaledSize().cy, row.scaled.cy);
        }
        EXPECT_LT(model.Y().m_nRange, CScrollModel::kMaxRange);
    }
}

TEST(ScrollModel, LastPositionShowsTheFarEdge)
{
    CScrollModel model;
    model.SetExtent({400, 40001}, {500, 500});
    ASSERT_EQ(model.Y().m_nUnit, 2);
    // The limit is 39501 pixels, which is 19750 units of 2 and a remainder of 1. Without the
    // remainder the page's last pixel row could not be reached.
    EXPECT_TRUE(model.ScrollBy(0, 1000000, false));
    EXPECT_EQ(model.PixelPos().y, 40001 - 500);
    EXPECT_EQ(model.Y().m_nPos, model.Y().Limit());
    EXPECT_EQ(model.Y().m_nOff, model.Y().m_nRem);
}

// A client wider than 16383 pixels made the unit grow at every new extent.
TEST(ScrollModel, WideClientKeepsTheUnitBounded)
{
    CScrollModel model;
    // The same extent goes to the same model again and again, because growth from one call to the
    // next would not show after a single call.
    for (int n = 0; n < 20; ++n)
        model.SetExtent({20000, 60000}, {20000, 20000});
    EXPECT_LE(model.X().m_nUnit, 20000 / 20000 + 2);
    // The bound is 5. Unit 3 would give 40000 / 3 + 20000 = 33333, too large for the bar, while 4
    // gives 30000.
    EXPECT_LE(model.Y().m_nUnit, 60000 / 20000 + 2);
    EXPECT_EQ(model.ScaledSize().cy, 60000);
    EXPECT_LT(model.Y().m_nRange, CScrollModel::kMaxRange);
    EXPECT_TRUE(model.ScrollBy(0, 1000000, false));
    EXPECT_EQ(model.PixelPos().y, 60000 - 20000);
}

TEST(ScrollModel, RepeatedExtentOnOrdinaryClientIsStable)
{
    CScrollModel model;
    for (int n = 0; n < 5; ++n)
        model.SetExtent({1000, 40000}, {800, 500});
    EXPECT_EQ(model.Y().m_nUnit, 2);
    EXPECT_EQ(model.Y().m_nRange, 20250);
}

struct ScrollRow {
    const char* name;
    int startPixel; // pixel position before, reached by pixel scrolling
    // Counted in pixels, or in scroll units when inUnits is set.
    int delta;
    bool inUnits;
    bool changed;
    // The moved value is the pixel distance really travelled after clamping: from 39000, a delta
    // of 5000 stops at 39500 and reports 500.
    int pos, off, moved;
};

// A page 40000 pixels high in a client 500 high: unit 2, limit 19750,
// remainder 0; 40001 in 501: unit 2, remainder 0; the rows use the first.
TEST(ScrollModel, ScrollByBorrowsCarriesAndStopsAtBothLimits)
{
    const ScrollRow rows[] = {
        {"line down", 0, 50, false, true, 25, 0, 50},
        {"odd pixel", 0, 3, false, true, 1, 1, 3},
        {"carry", 3, 1, false, true, 2, 0, 1},
        {"borrow", 20, -1, false, true, 9, 1, -1},
        {"below the top", 7, -100, false, true, 0, 0, -7},
        {"at the top", 0, -1, false, false, 0, 0, 0},
        {"past the end", 39000, 5000, false, true, 19750, 0, 500},
        {"at the end", 39500, 1, false, false, 19750, 0, 0},
        {"thumb drops the offset", 21, 10, true, true, 20, 0, 19},
        {"thumb before the top", 21, -100, true, true, 0, 0, -21},
        {"thumb past the end", 0, 30000, true, true, 19750, 0, 39500},
        {"thumb that stays", 0, -5, true, false, 0, 0, 0},
    };
    for (const ScrollRow& row : rows) {
        SCOPED_TRACE(row.name);
        CScrollModel model;
        model.SetExtent({400, 40000}, {500, 500});
        model.ScrollToPixel(0, row.startPixel);
        ASSERT_EQ(model.PixelPos().y, row.startPixel);
        // Starting at zero, the rows that do not move hold whether or not ScrollBy writes the
        // distance.
        SPoint moved{};
        EXPECT_EQ(model.ScrollBy(0, row.delta, row.inUnits, &moved), row.changed);
        EXPECT_EQ(model.Y().m_nPos, row.pos);
        EXPECT_EQ(model.Y().m_nOff, row.off);
        EXPECT_EQ(moved.y, row.moved);
        // The extra is what the unit position lacks to be the pixel position: at position 9 and
        // offset 1 it is 10, and 9 + 10 = 19.
        EXPECT_EQ(model.OffsetExtra().y, row.pos * (2 - 1) + row.off);
    }
}

TEST(ScrollModel, AxisThatFitsIgnoresItsDelta)
{
    CScrollModel model;
    model.SetExtent({400, 40000}, {500, 500});
    SPoint moved{};
    // The vertical delta is zero, so the result depends on the horizontal axis alone, where 400
    // fits in 500.
    EXPECT_FALSE(model.ScrollBy(30, 0, false, &moved));
    EXPECT_EQ(moved.x, 0);
    EXPECT_EQ(model.PixelPos().x, 0);
}

TEST(ScrollModel, ThumbAtTheEndTakesTheRemainder)
{
    CScrollModel model;
    model.SetExtent({400, 40003}, {500, 500});
    ASSERT_EQ(model.Y().m_nRem, 1);
    // A thumb move normally clears the offset, but at the limit it must take the remainder: 19751
    // * 2 + 1 = 39503.
    EXPECT_TRUE(model.ScrollBy(0, 100000, true));
    EXPECT_EQ(model.Y().m_nOff, 1);
    EXPECT_EQ(model.PixelPos().y, 40003 - 500);
}

// Zooming by 4 about a point keeps that point at the client's middle,
// within a pixel.
TEST(ScrollModel, RecentreKeepsThePointInTheMiddle)
{
    struct Row {
        const char* name;
        SPoint centre;
        LSize oldSize, newSize;
    } const rows[] = {
        {"25 to 100 %", {300, 600}, {638, 825}, {2550, 3300}},
        {"100 to 400 %", {1200, 2500}, {2550, 3300}, {10200, 13200}},
        {"400 to 100 %", {5000, 9000}, {10200, 13200}, {2550, 3300}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CScrollModel model;
        model.SetExtent(row.newSize, {800, 600});
        // The centre is given in pixels of the old size, while the model already holds the new
        // extent.
        model.Recentre(row.centre, row.oldSize);
        const double expectX = static_cast<double>(row.centre.x) * row.newSize.cx / row.oldSize.cx;
        const double expectY = static_cast<double>(row.centre.y) * row.newSize.cy / row.oldSize.cy;
        // Half the client is 400 by 300. In the first row 300 * 2550 / 638 is about 1199, so the
        // left edge lands near 799. No row comes near a limit, where clamping would shift the
        // point.
        EXPECT_NEAR(model.PixelPos().x + 400, expectX, 1.0);
        EXPECT_NEAR(model.PixelPos().y + 300, expectY, 1.0);
    }
}

TEST(ScrollModel, RecentreNearTheTopStaysAtZero)
{
    CScrollModel model;
    model.SetExtent({2550, 3300}, {800, 600});
    // Centring would need positions of 10 - 400 and 10 - 300, both negative, so both axes clamp to
    // zero.
    model.Recentre({10, 10}, {2550, 3300});
    EXPECT_EQ(model.PixelPos().x, 0);
    EXPECT_EQ(model.PixelPos().y, 0);
}

TEST(ZoomTable, IndexesAreClampedAndGiveRatios)
{
    struct Row {
        int index, clamped, percent;
    } const rows[] = {{-1, 0, 8}, {0, 0, 8}, {6, 6, 25}, {9, 9, 100}, {11, 11, 400}, {12, 11, 400}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.index));
        EXPECT_EQ(ClampZoomIndex(row.index), row.clamped);
        // The raw index is passed, so ZoomRatio has to clamp for itself: -1 must give 8/100 and 12
        // must give 400/100.
        const CScaleRatio ratio = ZoomRatio(row.index);
        EXPECT_EQ(ratio.m_nNum, row.percent);
        EXPECT_EQ(ratio.m_nDen, 100);
    }
}

} // namespace
