// The worked cases of the staff metrics, the scale ratio, the glyph sizes and
// the paper table, as one table of named rows.

#include "geometry/glyph_painter.h"
#include "geometry/glyph_tables.h"
#include "geometry/paper_units.h"
#include "geometry/scale_ratio.h"
#include "geometry/staff_metrics.h"

#include <gtest/gtest.h>

namespace
{

// The defaults give five lines, no fixed type space and no scaling. A ratio goes in by address and
// the metrics have a pointer for it, so it must outlive the result.
CStaffMetrics metricsOf(LRect stave, int lines = 5, int fixedSpace = 0,
                        const CScaleRatio* ratio = nullptr)
{
    CStaffMetrics m;
    m.Init({stave, lines, fixedSpace, false, std::nullopt}, ratio);
    return m;
}

// Works on a copy, because ScaleRect changes its argument in place; each row that scales the box
// starts from {1, 1, 4, 4} again.
LRect scaledRect(const CScaleRatio& ratio, LRect rect)
{
    ratio.ScaleRect(rect);
    return rect;
}

struct IntRow {
    const char* name;
    // Wide enough for coordinates and bools such as HasZoom() to share one table.
    long long actual;
    long long expected;
};

} // namespace

TEST(StaffGeometry, WorkedCases)
{
    const CStaffMetrics five = metricsOf({100, 1000, 2100, 1400});
    // Numerator, then denominator. Scale(3) is (3 x 50 + 50) / 100 = 2 and Scale(-3) is -100 / 100
    // = -1; Unscale swaps the two: (2 x 100 + 25) / 50 = 4.
    const CScaleRatio half{50, 100};
    // Three times 1000000000 is past the largest int, so this ratio reaches the limit.
    const CScaleRatio tripled{300, 100};
    // The zoomed unit is the plain unit scaled, (13 x 50 + 50) / 100 = 7; worked out from the
    // zoomed height, (200 + 16) / 32 would give 6.
    const CStaffMetrics zoomed = metricsOf({100, 1000, 2100, 1400}, 5, 0, &half);
    // Lines less one would be 0 here; the count is held at 1, so the space is the full 60.
    const CStaffMetrics oneLine = metricsOf({0, 0, 500, 60}, 1);
    const CStaffMetrics fixed = metricsOf({0, 0, 500, 400}, 5, 80);
    // An empty stave keeps its line and space counts, but its unit is (0 + 16) / 32 = 0.
    const CStaffMetrics none = metricsOf({});
    const LRect box{1, 1, 4, 4};
    const CGlyphPainter painter(&five);

    // All values are worked out here, before the first check. A higher position code lies higher
    // on the staff, and eight codes span the four spaces, so a code is half a space: 132 is 4
    // codes under 136, 4 x 50 = 200. A packed point has x in the low word and y in the high one;
    // -30 is stored as 0xFFE2 and has to be read as signed, or x would come from 65506.
    const IntRow rows[] = {
        // A five-line staff 400 units high.
        {"spaces", five.m_nSpaces, 4},
        {"space", five.m_nSpace, 100},
        {"unit (400 + 16) / 32", five.m_nUnit, 13},
        {"code 136 is the top line", five.PositionY(136, false), 0},
        {"code 128 is the bottom line", five.PositionY(128, false), 400},
        {"code 132 is the middle line", five.PositionY(132, false), 200},
        {"code 137 truncates toward zero", five.PositionY(137, false), -49},
        {"unscaled zoom height", five.m_nZoomHeight, 400},
        {"unscaled zoom origin", five.m_nZoomOrgY, 1000},
        {"unscaled zoom unit", five.m_nZoomUnit, 13},
        {"no zoom", five.HasZoom(), false},
        {"ScaleY without zoom", five.ScaleY(123), 123},
        // The same staff at 50 %.
        {"zoomed space", zoomed.m_nZoomSpace, 50},
        {"zoomed height is spaces x zoomed space", zoomed.m_nZoomHeight, 200},
        {"zoomed origin", zoomed.m_nZoomOrgX, 50},
        {"zoomed width", zoomed.m_nZoomWidth, 1000},
        {"zoomed unit", zoomed.m_nZoomUnit, 7},
        {"zoomed position of the bottom line", zoomed.PositionY(128, true), 200},
        {"ScaleY halves", zoomed.ScaleY(101), 51},
        {"UnscaleY: four zoomed spaces a staff", zoomed.UnscaleY(500 + 100), 1000 + 200},
        {"ScalePackedPoint x: (-30 x 50 + 50) / 100", zoomed.ScalePackedPoint((40 << 16) | (0xFFFF & -30)).x, -14},
        {"ScalePackedPoint y", zoomed.ScalePackedPoint((40 << 16) | (0xFFFF & -30)).y, 20},
        // A one-line staff and a fixed type space.
        {"one line: spaces", oneLine.m_nSpaces, 1},
        {"one line: space is the height", oneLine.m_nSpace, 60},
        {"fixed space: type space", fixed.m_nTypeSpace, 80},
        {"fixed space: unit (80 x 4 + 16) / 32", fixed.m_nUnit, 10},
        // No stave: a zero-size row.
        {"no stave: lines", none.m_nLines, 5},
        {"no stave: spaces", none.m_nSpaces, 4},
        {"no stave: unit", none.m_nUnit, 0},
        {"no stave: UnscaleY", none.UnscaleY(77), 0},
        // The scale ratio truncates toward zero after adding den / 2.
        {"Scale(3) at 1:2", half.Scale(3), 2},
        {"Scale(1) at 1:2", half.Scale(1), 1},
        {"Scale(-1) at 1:2", half.Scale(-1), 0},
        {"Scale(-3) at 1:2", half.Scale(-3), -1},
        {"Unscale(2) at 1:2", half.Unscale(2), 4},
        {"Scale of a large value stops at the largest int", tripled.Scale(1000000000), 2147483647},
        {"ScaleRect keeps the left", scaledRect(half, box).left, 1},
        {"ScaleRect: right is left plus the scaled width", scaledRect(half, box).right, 3},
        {"ScaleRect: bottom is top plus the scaled height", scaledRect(half, box).bottom, 3},
        {"a ratio of no divisor", CScaleRatio{1, 0}.Scale(5), 0},
        // Glyph sizes on the staff 400 high.
        {"GlyphWidth(13)", painter.GlyphWidth(13, false), 120},
        {"GlyphHeight of the treble clef", painter.GlyphHeight(24, true), 688},
        {"text item width", painter.GlyphWidth(1000, false), 508},
        {"no such glyph", painter.GlyphWidth(500, false), 0},
        // Paper.
        {"A4 width at 300", GetPaperWidth(kPaperA4, 300), 2485},
        {"A4 height at 300", GetPaperHeight(kPaperA4, 300), 3514},
        {"Letter height at 100", GetPaperHeight(kPaperLetter, 100), 1100},
        {"no paper 5", GetPaperWidth(5, 300), 0},
    };
    // EXPECT lets the loop go on, so one wrong row does not hide the others.
    for (const IntRow& row : rows)
        EXPECT_EQ(row.actual, row.expected) << row.name;
}

TEST(StaffGeometry, AOneToOneRatioScalesNothing)
{
    const CScaleRatio same{100, 100};
    const CStaffMetrics plain = metricsOf({10, 20, 810, 420});
    const CStaffMetrics ratio = metricsOf({10, 20, 810, 420}, 5, 0, &same);
    // The zoom fields must be filled with the plain sizes in both cases. HasZoom() is false for
    // both: having a ratio is not enough to count as zoomed.
    for (const CStaffMetrics* m : {&plain, &ratio}) {
        EXPECT_EQ(m->m_nZoomOrgX, m->m_nOrgX);
        EXPECT_EQ(m->m_nZoomOrgY, m->m_nOrgY);
        EXPECT_EQ(m->m_nZoomWidth, m->m_nWidth);
        EXPECT_EQ(m->m_nZoomHeight, m->m_nHeight);
        EXPECT_EQ(m->m_nZoomSpace, m->m_nSpace);
        EXPECT_EQ(m->m_nZoomUnit, m->m_nUnit);
        EXPECT_EQ(m->m_nZoomTypeSpace, m->m_nTypeSpace);
        EXPECT_FALSE(m->HasZoom());
        LRect rect{1, 2, 3, 4};
        m->ScaleRect(rect);
        EXPECT_EQ(rect.right, 3);
    }
}

// The entry flag is left as it was when the row has no staff-table entry.
TEST(StaffGeometry, TheEntryFlagIsKeptWithoutAnEntry)
{
    CStaffMetrics m;
    m.Init({{0, 0, 100, 40}, 5, 0, true, true}, nullptr);
    EXPECT_EQ(m.m_bEntryFlag, 1);
    EXPECT_EQ(m.m_bActive, 1);
    // The same object has to be used again: nullopt supplies no flag, so the 1 checked next can
    // only come from the first Init.
    m.Init({{0, 0, 100, 40}, 5, 0, false, std::nullopt}, nullptr);
    EXPECT_EQ(m.m_bEntryFlag, 1);
    m.Clear();
    EXPECT_EQ(m.m_bEntryFlag, 0);
    EXPECT_EQ(m.m_pRatio, nullptr);
}

TEST(StaffGeometry, UnitConversions)
{
    EXPECT_DOUBLE_EQ(ConvertUnits(300, kUnitDots, kUnitInches, 300), 1.0);
    EXPECT_DOUBLE_EQ(ConvertUnits(2, kUnitInches, kUnitDots, 300), 600.0);
    EXPECT_DOUBLE_EQ(ConvertUnits(1.0, kUnitInches, kUnitMetres, 0), 0.0254);
    // Compared within a tolerance, since 0.0254 has no exact binary form.
    EXPECT_NEAR(ConvertUnits(0.0254, kUnitMetres, kUnitInches, 0), 1.0, 1e-12);
    // The resolution counts dots per unit of the other side: with metres, 7800 dots at 7800 make 1
    // metre, not 1 inch.
    EXPECT_DOUBLE_EQ(ConvertUnits(7800, kUnitDots, kUnitMetres, 7800), 1.0);
    EXPECT_DOUBLE_EQ(ConvertUnits(5, 3, kUnitInches, 300), 0.0) << "no unit 3";
    EXPECT_DOUBLE_EQ(ConvertUnits(5, kUnitInches, kUnitInches, 300), 5.0);
    EXPECT_DOUBLE_EQ(ConvertUnits(300, kUnitDots, kUnitInches, 0), 0.0) << "no resolution";
    EXPECT_STREQ(GetPaperName(kPaperA4), "A4 (210 \u00d7 297 mm)");
    EXPECT_STREQ(GetPaperName(0), "");
}
