// The beam record's joins and adjustments: combining the two traces of a
// stem, merging the records of neighbouring stems across drawn gaps,
// blending, refining the line count, moving the ends.

#include "drawn_beams.h"

#include "recognition/symbols/loc_beam.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace
{

// The ends are stored as given, so x0 may exceed x1 for a trace that runs leftwards. The offset
// makes the line pass through the first end alone: Beam(100, 50, 200, 75, 5, 1, 0.2) gets offset
// 30, and its line is at 70, not 75, at x 200.
CLocBeam Beam(int x0, int y0, int x1, int y1, int step, int count, double slope)
{
    CLocBeam beam;
    beam.m_bValid = 1;
    beam.m_x0 = x0;
    beam.m_y0 = y0;
    beam.m_x1 = x1;
    beam.m_y1 = y1;
    beam.m_nStep = step;
    beam.m_nCount = count;
    beam.m_dSlope = slope;
    beam.m_dOffset = y0 - slope * x0;
    return beam;
}

TEST(LocBeam, CombineJoinsTracesWhoseSlopesAgree)
{
    struct Case {
        const char* name;
        double leftSlope;
        double rightSlope;
        bool leftValid;
        bool rightValid;
        int valid;
        int x0, x1; // of the result when valid
    };
    // The traces start at 198 and 202 and run outwards, so a combined record spans 160 to 260,
    // while a lone left trace keeps its leftward order, 198 to 160. The limit is on the difference
    // of the slopes, not on their size: -0.45 and 0.45 are 0.9 apart and fail just as 0.0 and 0.9
    // do.
    const Case cases[] = {
        {"slopes 0.89 apart combine", 0.0, 0.89, true, true, 1, 160, 260},
        {"slopes 0.9 apart do not", 0.0, 0.9, true, true, 0, 0, 0},
        {"slopes -0.45 and 0.45 do not", -0.45, 0.45, true, true, 0, 0, 0},
        {"only the left: a copy of it", 0.3, 0.0, true, false, 1, 198, 160},
        {"only the right: a copy of it", 0.0, 0.3, false, true, 1, 202, 260},
        {"neither", 0.0, 0.0, false, false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        CLocBeam left = Beam(198, 100, 160, 104, 5, 1, c.leftSlope);
        CLocBeam right = Beam(202, 100, 260, 110, 7, 2, c.rightSlope);
        left.m_bValid = c.leftValid ? 1 : 0;
        right.m_bValid = c.rightValid ? 1 : 0;
        // The target starts out valid and filled with other values, so a refused pair passes only
        // if Combine clears m_bValid itself.
        CLocBeam into = Beam(1, 2, 3, 4, 5, 6, 7.0);
        EXPECT_EQ(into.Combine(left, right), c.valid) << c.name;
        EXPECT_EQ(into.m_bValid, c.valid) << c.name;
        if (c.valid == 0)
            continue;
        EXPECT_EQ(into.m_x0, c.x0) << c.name;
        EXPECT_EQ(into.m_x1, c.x1) << c.name;
    }
    // Both: from the left trace's end to the right trace's end, the
    // slope blended by width (38 and 58 columns), the larger count.
    CLocBeam into;
    // The outer points (160, 104) and (260, 110) become the ends, the step lands midway between 5
    // and 7, and the slope is (3.8 + 11.6) / 96, about 0.16.
    into.Combine(Beam(198, 100, 160, 104, 5, 1, 0.1), Beam(202, 100, 260, 110, 7, 2, 0.2));
    EXPECT_EQ(into.m_y0, 104);
    EXPECT_EQ(into.m_y1, 110);
    EXPECT_EQ(into.m_nStep, 6);
    EXPECT_EQ(into.m_nCount, 2);
    EXPECT_NEAR(into.m_dSlope, (38 * 0.1 + 58 * 0.2) / 96, 1e-12);
}

TEST(LocBeam, BlendWithWeightsByWidth)
{
    struct Case {
        const char* name;
        int width, otherWidth;
        double slope;
    };
    // Widths of 30 and 10 weigh the slopes 0.1 and 0.3 by 3/4 and 1/4, which gives 0.15. A record
    // of zero width has no weight, so the other slope is taken whole.
    const Case cases[] = {
        {"equal widths", 10, 10, 0.2},
        {"three quarters this one", 30, 10, 0.1 * 0.75 + 0.3 * 0.25},
        {"a point takes the other's", 0, 10, 0.3},
        {"against a point keeps its own", 10, 0, 0.1},
    };
    for (const Case& c : cases) {
        CLocBeam beam = Beam(100, 50, 100 + c.width, 50, 4, 1, 0.1);
        // The other beam runs leftwards, x1 below x0, so its width has to count by its size: with
        // a signed width the equal case would divide by 10 - 10 = 0.
        beam.BlendWith(Beam(300, 50, 300 - c.otherWidth, 50, 4, 1, 0.3));
        EXPECT_NEAR(beam.m_dSlope, c.slope, 1e-12) << c.name;
    }
}

TEST(LocBeam, MergeJoinsOnlyAcrossAFilledGap)
{
    RasterStaff staff{100, 1100, 300, 10, 2};
    CBeamPage page(1200, 700, staff);
    // A beam drawn whole from 200 to 400, and one with a white gap
    // 250..300 at rows 500..505.
    DrawBeam(page.Pixels(), {200, 400, 100, 0.0, 5, 0, 1});
    DrawBeam(page.Pixels(), {200, 250, 500, 0.0, 5, 0, 1});
    DrawBeam(page.Pixels(), {300, 400, 500, 0.0, 5, 0, 1});
    page.Build();
    struct Case {
        const char* name;
        CLocBeam a;
        CLocBeam b;
        int reach;
        int merged;
    };
    // From 249 to 300 is 51 columns, within a reach of 60 but not of 40. The refusals by height,
    // step and slope start the second beam at 230, inside the first, so neither the reach nor a
    // white gap can be what refuses them. The overlapping pair lies over the white columns and
    // still merges with reach 0. Against a step of 5, a step of 2 passes and 1 does not.
    const Case cases[] = {
        {"a filled gap", Beam(200, 100, 249, 100, 5, 1, 0), Beam(300, 100, 399, 100, 5, 1, 0), 60, 1},
        {"a filled gap, the other on the left", Beam(300, 100, 399, 100, 5, 1, 0),
         Beam(200, 100, 249, 100, 5, 1, 0), 60, 1},
        {"a white gap", Beam(200, 500, 249, 500, 5, 1, 0), Beam(300, 500, 399, 500, 5, 1, 0), 60, 0},
        {"overlapping: no gap to fill", Beam(200, 500, 320, 500, 5, 1, 0), Beam(300, 500, 399, 500, 5, 1, 0), 0, 1},
        {"beyond the reach", Beam(200, 100, 249, 100, 5, 1, 0), Beam(300, 100, 399, 100, 5, 1, 0), 40, 0},
        {"wholly below", Beam(200, 100, 249, 100, 5, 1, 0), Beam(230, 106, 399, 106, 5, 1, 0), 60, 0},
        {"off the line", Beam(200, 100, 249, 100, 5, 1, 0), Beam(230, 105, 399, 105, 5, 1, 0), 60, 0},
        {"a step of just half the other", Beam(200, 100, 249, 100, 5, 1, 0), Beam(230, 100, 399, 100, 2, 1, 0), 60, 1},
        {"a step under half the other", Beam(200, 100, 249, 100, 5, 1, 0), Beam(230, 100, 399, 100, 1, 1, 0), 60, 0},
        {"slopes apart", Beam(200, 100, 249, 100, 5, 1, 0), Beam(230, 100, 399, 100, 5, 1, 0.95), 60, 0},
    };
    for (const Case& c : cases) {
        // Merge changes its object, so it runs on a copy and c.a stays as the reference for both
        // outcomes.
        CLocBeam a = c.a;
        EXPECT_EQ(a.Merge(page.Page(), c.b, c.reach, page.Params()), c.merged) << c.name;
        if (c.merged == 0) {
            EXPECT_EQ(a.m_x0, c.a.m_x0) << c.name << ": unchanged";
            EXPECT_EQ(a.m_x1, c.a.m_x1) << c.name << ": unchanged";
            continue;
        }
        // The result is the union of the two spans, whichever of the beams lies on the left.
        EXPECT_EQ(a.m_x0, std::min(c.a.m_x0, c.b.m_x0)) << c.name;
        EXPECT_EQ(a.m_x1, std::max(c.a.m_x1, c.b.m_x1)) << c.name;
    }
}

TEST(LocBeam, RefineCount)
{
    struct Case {
        const char* name;
        int count, step, t;
        int newCount, newStep;
    };
    // The expected values keep the stack's height, count times step, and divide it anew by the
    // thickness t: 2 x 10 = 20 rows are nearest to three lines of 7, and 20 / 3 rounds to a step
    // of 7. Three lines of 4 make 12 rows, hence two of 6. A height of 2 is under half of 7, yet
    // the count must not drop to 0.
    const Case cases[] = {
        {"two lines of 10 are three of 7", 2, 10, 7, 3, 7},
        {"three lines of 4 are two of 6", 3, 4, 7, 2, 6},
        {"two lines of 7 stay", 2, 7, 7, 2, 7},
        {"a negative step counts by its size", 2, -10, 7, 3, 7},
        {"one thin line stays one line", 1, 2, 7, 1, 2},
    };
    for (const Case& c : cases) {
        RasterStaff staff{100, 1100, 300, 10, 2};
        CBeamPage page(1200, 700, staff);
        page.Build();
        // The thickness is set after Build, on a page made anew for the case, so the count is
        // refined against exactly c.t.
        page.Params().ResetBeamThickness(c.t);
        CLocBeam beam = Beam(0, 0, 50, 0, c.step, c.count, 0.0);
        beam.RefineCount(page.Params());
        EXPECT_EQ(beam.m_nCount, c.newCount) << c.name;
        EXPECT_EQ(beam.m_nStep, c.newStep) << c.name;

        // RefreshBeam refines a stem's record of two or more lines only.
        CLocStem stem;
        stem.m_Beam[1] = Beam(0, 0, 50, 0, c.step, c.count, 0.0);
        stem.RefreshBeam(page.Params(), 1);
        EXPECT_EQ(stem.m_Beam[1].m_nCount, c.count >= 2 ? c.newCount : c.count) << c.name;
    }
}

// A stack's line count is the quotient of its height by the beam thickness
// T: (h + T/3 + 1) / T below T, (h + T/2) / T from T on, and (3T + 4h) / (5T)
// above two lines; a stack under the least height is a miss. Every
// thickness up to 40 pixels, stacks up to eight thicknesses high.
TEST(LocBeam, StackTallyCountsLinesByTheirQuotients)
{
    RasterStaff staff{100, 1100, 300, 10, 2};
    CBeamPage page(1200, 700, staff);
    page.Build();
    CLocStaveParams& params = page.Params();
    const int a = params.m_pStaff->strokeBase;
    const int b = params.m_pStaff->LineSpacing;
    const int d = std::min((a + 3) / 5, 4);
    // The least height depends on the staff and not on T. With a = 2 and b = 10, d is 1 and hMin
    // is max(12 / 5, 23 / 5) = 4.
    const int hMin = std::max((9 * d + 3) / 5, (2 * b + 3) / 5);
    for (int t = 1; t <= 40; ++t) {
        params.ResetBeamThickness(t);
        for (int h = 0; h <= 8 * t; ++h) {
            // At T 7 a stack of 4 gives (4 + 2 + 1) / 7 = 1 line and one of 11 gives (11 + 3) / 7
            // = 2. A stack of 18 first gives 3, but the next formula turns that into (21 + 72) /
            // 35 = 2, so three lines need 21 rows. Below T the quotient can also be 0, which is a
            // miss even above hMin.
            int k = h < hMin ? 0 : h < t ? (h + t / 3 + 1) / t : (h + t / 2) / t;
            if (k > 2)
                k = (3 * t + 4 * h) / (5 * t);
            // A new tally for every height keeps the counts at 0 or 1 and stops misses from adding
            // up to a cut.
            CBeamStackTally tally(params);
            ASSERT_TRUE(tally.Add(1, h)) << "T " << t << " h " << h;
            for (int lines = 1; lines <= CBeamStackTally::kMaxLines; ++lines)
                ASSERT_EQ(tally.Columns(lines), lines == k ? 1 : 0)
                    << "T " << t << " h " << h << " lines " << lines;
            ASSERT_EQ(tally.Misses(), k == 0 ? 1 : 0) << "T " << t << " h " << h;
        }
    }
}

// The third miss in a row cuts the profile after it, the three counting as
// one miss; a white edge pixel (height -1) fails the count.
TEST(LocBeam, StackTallyCutsAndFails)
{
    RasterStaff staff{100, 1100, 300, 10, 2};
    CBeamPage page(1200, 700, staff);
    page.Build();
    page.Params().ResetBeamThickness(7);
    CBeamStackTally cut(page.Params());
    EXPECT_TRUE(cut.Add(1, 7));
    EXPECT_TRUE(cut.Add(2, 0));
    // This hit ends the run begun by the miss at 2, so the three misses that cut are those at 4, 5
    // and 6.
    EXPECT_TRUE(cut.Add(3, 7));
    EXPECT_TRUE(cut.Add(4, 0));
    EXPECT_TRUE(cut.Add(5, 0));
    EXPECT_FALSE(cut.Add(6, 0));
    EXPECT_EQ(cut.Cut(), 7);
    // One miss is the single one at 2, the other stands for the run of three. The two hits of
    // height 7 make up Columns(1) and the 14 of Heights(1).
    EXPECT_EQ(cut.Misses(), 2);
    EXPECT_EQ(cut.Columns(1), 2);
    EXPECT_EQ(cut.Heights(1), 14);
    EXPECT_FALSE(cut.Failed());

    CBeamStackTally white(page.Params());
    EXPECT_TRUE(white.Add(1, 7));
    // Add returns false both for a cut and for a failure. Failed() tells them apart, and Cut()
    // stays 0 on a failure.
    EXPECT_FALSE(white.Add(2, -1));
    EXPECT_TRUE(white.Failed());
    EXPECT_EQ(white.Cut(), 0);
}

TEST(LocBeam, SetExtentMovesTheEndsAlongTheLine)
{
    CLocBeam beam = Beam(100, 50, 200, 70, 5, 1, 0.2);
    beam.SetExtent(90, 210);
    EXPECT_EQ(beam.m_x0, 90);
    EXPECT_EQ(beam.m_y0, 49); // -2 + 0.5 truncates toward zero
    EXPECT_EQ(beam.m_x1, 210);
    EXPECT_EQ(beam.m_y1, 72);
    // An unchanged end keeps its y, even off the line.
    CLocBeam bent = Beam(100, 50, 200, 75, 5, 1, 0.2);
    // The line is at 70 for x 200 while the stored end is at 75. Only the left end moves, to 50 +
    // 2 = 52, so UpdateSlope then finds (75 - 52) / (200 - 110).
    bent.SetExtent(110, 200);
    EXPECT_EQ(bent.m_y0, 52);
    EXPECT_EQ(bent.m_y1, 75);
    bent.UpdateSlope();
    EXPECT_NEAR(bent.m_dSlope, 23.0 / 90.0, 1e-12);
    // Both ends share one column, so a slope from them would divide by zero; the old slope has to
    // stay.
    CLocBeam point = Beam(100, 50, 100, 60, 5, 1, 0.2);
    point.UpdateSlope();
    EXPECT_EQ(point.m_dSlope, 0.2) << "no slope from one column";
}

TEST(LocBeam, BeamGapAndIsRectFilled)
{
    EXPECT_EQ(BeamYAt(110, {100, 50}, -0.25), 48); // -2.5 + 0.5 truncates to -2
    EXPECT_EQ(BeamGap({110, 53}, {100, 50}, 0.25), 0);
    // At x 110 the line is at 50 + 3 = 53, since 2.5 + 0.5 is 3, which leaves 13 rows to a point
    // at 40.
    EXPECT_EQ(BeamGap({110, 40}, {100, 50}, 0.25), 13);

    RasterStaff staff{100, 1100, 300, 10, 2};
    CBeamPage page(1200, 700, staff);
    FillBlack(page.Pixels(), 100, 100, 108, 105); // 40 of a 8 x 8 square: exactly 5 / 8
    page.Build();
    struct Case {
        const char* name;
        LRect rect;
        bool filled;
    };
    // Right and bottom are exclusive. One more row makes the share 40 / 72, below 5 / 8. A
    // rectangle only 2 pixels wide or high counts as filled even on white paper, so a caller gets
    // true for a gap too small to judge.
    const Case cases[] = {
        {"five eighths", {100, 100, 108, 108}, true},
        {"one row short", {100, 100, 108, 109}, false},
        {"narrower than 3", {500, 500, 502, 600}, true},
        {"lower than 3", {500, 500, 600, 502}, true},
        {"white", {500, 500, 510, 510}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsRectFilled(page.Page(), c.rect, page.Params().GetTrBuf(4)), c.filled) << c.name;
}

} // namespace
