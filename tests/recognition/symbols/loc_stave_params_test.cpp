// The stave parameters: Set over staffs of several breakpoints, the running
// means, the transfer buffers and the coordinate helpers.

#include "recognition/pages/page/staff_table.h"
#include "recognition/symbols/loc_exceptions.h"
#include "recognition/symbols/loc_stave_params.h"

#include <gtest/gtest.h>

namespace
{

// A level staff from x 100 to 900 whose top line is at `top` and whose lines
// are `spacing` apart, with `breaks` breakpoints; the last breakpoint's top
// line lies `drift` lower.
StaffRecord MakeStaff(int breaks, int top, int spacing, int strokeBase, int drift = 0)
{
    StaffRecord staff{};
    staff.strokeBase = strokeBase;
    staff.LineSpacing = spacing;
    staff.XStart = 100;
    staff.XEnd = 900;
    staff.BreakCount = breaks;
    for (int b = 0; b < breaks; ++b) {
        // Three breakpoints fall at x 100, 500 and 900. A single one would divide by breaks - 1 =
        // 0, hence the separate case here and for the shift.
        staff.Breaks[b].x = breaks > 1 ? 100 + b * 800 / (breaks - 1) : 100;
        // The drift is spread evenly in whole pixels: a drift of 8 over three breakpoints shifts
        // them by 0, 4 and 8.
        const int shift = breaks > 1 ? drift * b / (breaks - 1) : 0;
        for (int l = 0; l < kStaffLineCount; ++l)
            staff.Breaks[b].y[l] = top + shift + l * spacing;
    }
    return staff;
}

TEST(LocStaveParams, SetMeasuresTheStaff)
{
    const StaffRecord staff = MakeStaff(3, 200, 10, 2, 8);
    PageDescriptor page{};
    page.m_nWidth = 1000;
    page.m_nHeight = 1400;
    CLocStaveParams params;
    params.Set(&staff, &page, 12, 14, false);
    EXPECT_EQ(params.m_bSet, 1);
    EXPECT_EQ(params.m_nStaffHeight, 40); // at breakpoint 3 / 2 = 1
    // Set also seeds the running mean: the first thickness enters the sum with weight 1, so later
    // measurements are averaged with it.
    EXPECT_EQ(params.m_nBeamThickness, 4);
    EXPECT_EQ(params.m_nBeamWeight, 1);
    EXPECT_EQ(params.m_nBeamSum, 4);
    EXPECT_EQ(params.m_nHeadWidthA, 12);
    EXPECT_EQ(params.m_nHeadCountA, 1);
    EXPECT_EQ(params.m_nHeadWidthB, 14);
    // The slope runs from the first breakpoint to the last, (208 - 200) / (900 - 100).
    EXPECT_DOUBLE_EQ(params.m_dSlope, 8.0 / 800.0);
    EXPECT_EQ(params.GetStartPoint().y, 200);
    EXPECT_EQ(params.GetEndPoint().x, 900);
    EXPECT_EQ(params.GetEndPoint().y, 208);
}

TEST(LocStaveParams, BeamThicknessByStrokeAndOption)
{
    struct Case {
        int spacing;
        int strokeBase;
        bool heavy;
        int expected;
    };
    // The expected values use integer division at every step: 47 / 5 is 9 and 84 / 8 is 10, so (9
    // + 10 + 2) / 2 gives 10, and the heavy option makes it 10 x 13 / 10 = 13.
    const Case cases[] = {
        {10, 2, false, 4}, // c raised to (40 + 5) / 10 = 4
        {10, 2, true, 5},  // 4 x 13 / 10
        {20, 15, false, (47 / 5 + 84 / 8 + 2) / 2},
        {20, 15, true, (47 / 5 + 84 / 8 + 2) / 2 * 13 / 10},
    };
    for (const Case& c : cases) {
        const StaffRecord staff = MakeStaff(2, 100, c.spacing, c.strokeBase);
        PageDescriptor page{};
        CLocStaveParams params;
        params.Set(&staff, &page, 10, 10, c.heavy);
        EXPECT_EQ(params.m_nBeamThickness, c.expected) << c.spacing << " " << c.heavy;
    }
}

TEST(LocStaveParams, ASingleBreakpointSetsEverythingThenThrows)
{
    const StaffRecord staff = MakeStaff(1, 200, 10, 2);
    PageDescriptor page{};
    CLocStaveParams params;
    // One breakpoint gives no second point for a slope. The throw comes after the fields are
    // filled, so a caller that catches it still has usable sizes and a level slope of 0.
    EXPECT_THROW(params.Set(&staff, &page, 12, 14, false), CLocExc_BadStaveParamsCut);
    EXPECT_EQ(params.m_bSet, 1);
    EXPECT_EQ(params.m_nStaffHeight, 40);
    EXPECT_EQ(params.m_nHeadWidthA, 12);
    EXPECT_EQ(params.m_nBeamSum, params.m_nBeamThickness);
    EXPECT_DOUBLE_EQ(params.m_dSlope, 0.0);
    // No breakpoint at all: the height from the first size.
    const StaffRecord none = MakeStaff(0, 200, 10, 2);
    EXPECT_THROW(params.Set(&none, &page, 12, 14, false), CLocExc_BadStaveParamsCut);
    // Without breakpoints there are no line positions to measure, and the height becomes 4 x 12 =
    // 48, replacing the 40 left by the earlier Set.
    EXPECT_EQ(params.m_nStaffHeight, 48);
    CLocStaveParams empty;
    EXPECT_THROW(empty.GetStartPoint(), CLocExc_BadStaveParamsCut);
}

TEST(LocStaveParams, RunningMeans)
{
    CLocStaveParams params;
    // Set is not called here, so the sum and the count have to be seeded by hand along with the
    // mean. The mean is always taken from the sum, with half the count added to round it.
    params.m_nHeadWidthA = params.m_nHeadSumA = 10;
    params.m_nHeadCountA = 1;
    params.AddHeadWidthA(13); // (23 + 1) / 2
    EXPECT_EQ(params.m_nHeadWidthA, 12);
    params.AddHeadWidthA(10); // (33 + 1) / 3
    EXPECT_EQ(params.m_nHeadWidthA, 11);
    params.m_nHeadWidthB = params.m_nHeadSumB = 20;
    params.m_nHeadCountB = 1;
    params.AddHeadWidthB(21); // (41 + 1) / 2
    EXPECT_EQ(params.m_nHeadWidthB, 21);

    params.ResetBeamThickness(6);
    EXPECT_EQ(params.m_nBeamWeight, 1);
    params.AddBeamThickness(4, 4); // weight 0: nothing
    params.AddBeamThickness(9, 7);
    EXPECT_EQ(params.m_nBeamThickness, 6);
    EXPECT_EQ(params.m_nBeamSum, 6);
    // The second argument lowers the weight: 1 gives weight 3, while 4 and 7 give none, so a
    // larger value never counts negatively. The sum becomes 6 + 3 x 8 = 30, and (30 + 2) / 4 is 8.
    params.AddBeamThickness(8, 1); // weight 3: (6 + 24 + 2) / 4
    EXPECT_EQ(params.m_nBeamWeight, 4);
    EXPECT_EQ(params.m_nBeamThickness, 8);
}

TEST(LocStaveParams, TransferBuffers)
{
    CLocStaveParams params;
    // With no buffer table set, even a valid number throws, and the type differs from the one for
    // a bad number.
    EXPECT_THROW(params.GetTrBuf(0), CLocExc_BadStaveParamsTrBuf);
    std::int16_t a[4] = {};
    std::int16_t b[4] = {};
    TransferBuffers buffers{};
    buffers[0] = a;
    buffers[10] = b;
    params.m_pTrBuf = &buffers;
    EXPECT_EQ(params.GetTrBuf(0), a);
    EXPECT_EQ(params.GetTrBuf(10), b);
    // Slots 0 and 10 are the ends of the accepted range, and these two numbers lie just outside
    // it. The table is set by now, so only the number can be at fault.
    for (int bad : {-1, 11}) {
        try {
            params.GetTrBuf(bad);
            ADD_FAILURE() << bad;
        } catch (const CLocExc_BadStaveParamsTrBufNum& e) {
            EXPECT_EQ(e.Index(), bad);
        }
    }
}

TEST(LocStaveParams, CoordinateHelpers)
{
    const StaffRecord staff = MakeStaff(2, 200, 10, 2);
    PageDescriptor page{};
    page.m_nWidth = 1000;
    page.m_nHeight = 1400;
    CLocStaveParams params;
    params.Set(&staff, &page, 12, 14, false);
    LRect rect{-5, -7, 1200, 1500};
    // Right and bottom are clamped to the last pixel, 1000 - 1 and 1400 - 1, not to the page size.
    params.ClampToPage(rect);
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.right, 999);
    EXPECT_EQ(rect.bottom, 1399);

    const SRect srect{150, 210, 160, 230};
    // Without an origin the staff's start and top line serve as one, and the last argument is
    // added to the y values only.
    const SRect staveRect = params.ToStaveCoordinates(srect, nullptr, 30);
    EXPECT_EQ(staveRect.left, 50);  // 150 - XStart
    EXPECT_EQ(staveRect.top, 40);   // 210 + 30 - 200
    EXPECT_EQ(staveRect.bottom, 60);
    const SPoint origin{140, 190};
    const SRect fromOrigin = params.ToStaveCoordinates(srect, &origin, 0);
    EXPECT_EQ(fromOrigin.left, 10);
    EXPECT_EQ(fromOrigin.top, 20);
    // An all-zero rectangle stands for none and comes back unshifted; otherwise left would be 0 -
    // 140 and top 0 + 5 - 190.
    const SRect null{0, 0, 0, 0};
    EXPECT_EQ(params.ToStaveCoordinates(null, &origin, 5).left, 0);
    EXPECT_EQ(params.ToStaveCoordinates(null, &origin, 5).top, 0);
}

} // namespace
