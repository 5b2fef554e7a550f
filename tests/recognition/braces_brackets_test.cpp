// The pieces of the brace and bracket search: the edge segments of a
// window's column counts, the brace profiles, and the search's bounds.

#include "staff_raster.h"

#include "recognition/pages/braces_brackets/braces_brackets.h"
#include "recognition/pages/barlines/space_barlines.h"
#include "recognition/symbols/wavy_stroke.h"

#include <cmath>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace
{

using Segments = std::vector<std::pair<int, int>>;

Segments Trace(const std::vector<std::int16_t>& counts, int threshold)
{
    SegmentTable table;
    const BarWindow window{100, 0, 100 + static_cast<int>(counts.size()), 50};
    EXPECT_EQ(TraceEdgeSegments(table, counts, window, window.right - 1, threshold), 1);
    Segments segments;
    for (int i = 0; i < table.SegmentCount(); ++i)
        segments.emplace_back(table.Start(i), table.End(i));
    return segments;
}

TEST(EdgeSegments, RunsFromLeftToRightWithTheEmptyPairAtTheEdge)
{
    // Two runs at or above 5, with flat white around them: each segment
    // runs from the column before the run to the column after it; passing
    // the window's left leaves an empty pair there.
    const std::vector<std::int16_t> counts = {0, 0, 0, 9, 9, 9, 0, 0, 0, 9, 9, 0, 0, 0};
    EXPECT_EQ(Trace(counts, 5), (Segments{{100, 100}, {102, 106}, {108, 111}}));
}

TEST(EdgeSegments, FallingTailsWidenTheRun)
{
    // Only columns 4 and 5 reach 9; the counts fall away on both sides down
    // to the window's edges, and the segment follows them.
    const std::vector<std::int16_t> counts = {0, 2, 4, 8, 10, 10, 8, 4, 2, 0, 0, 0};
    EXPECT_EQ(Trace(counts, 9), (Segments{{100, 100}, {100, 109}}));
}

TEST(EdgeSegments, SpecksBesideARunDoNotWidenIt)
{
    // A scan's specks around a run of 40 (at most an eighth of the
    // threshold a column) read as white to the tails: the segment runs from
    // the column before the run to the column after it, as on a clean page.
    const std::vector<std::int16_t> counts = {3, 1, 2, 0, 4, 1, 3, 40, 40, 40, 2, 4, 1, 3, 0, 2};
    EXPECT_EQ(Trace(counts, 40), (Segments{{100, 100}, {106, 110}}));
}

TEST(EdgeSegments, FourSegmentsFillTheTable)
{
    std::vector<std::int16_t> counts(40, 0);
    for (int run = 0; run < 6; ++run)
        counts[static_cast<std::size_t>(4 + 6 * run)] = 9;
    const Segments segments = Trace(counts, 5);
    ASSERT_EQ(segments.size(), 4u) << "the two leftmost runs are not recorded";
    EXPECT_EQ(segments.front().first, 115);
    EXPECT_EQ(segments.back().second, 135);
}

// A cumulative profile from `start` at level 1, falling by `slope` a level
// with `curve` times the level squared added, over `levels` levels.
std::vector<std::int16_t> Profile(double start, double slope, double curve, int levels)
{
    std::vector<std::int16_t> profile(static_cast<std::size_t>(levels), 0);
    profile[0] = static_cast<std::int16_t>(start + 10);
    for (int k = 1; k < levels; ++k)
        profile[k] = static_cast<std::int16_t>(std::max(0.0, std::round(start + slope * k + curve * k * k)));
    return profile;
}

TEST(BraceProfiles, LinesAndParabolasOfABrace)
{
    const BarWindow staff{0, 0, 40, 80};
    struct Case {
        const char* name;
        std::vector<std::int16_t> profile;
        bool brace;
        bool gapBrace;
    };
    const Case cases[] = {
        {"falling a quarter column a level", Profile(20, -0.25, 0, 80), true, true},
        {"a bar: every level as wide", Profile(9, 0, 0, 80), false, false},
        {"falling too steeply for a line, along a flat parabola", Profile(25, -1.1, 0.012, 80), true, true},
        {"a parabola too wide at its start for a staff", Profile(35, -1.1, 0.012, 80), false, true},
        {"too few levels before the profile ends", Profile(4, -0.25, 0, 80), false, false},
    };
    // At 300 dpi the profiles are fitted as they are.
    const CRecognitionPage page;
    for (const Case& c : cases) {
        EXPECT_EQ(IsBraceProfile(page, staff, c.profile), c.brace) << c.name;
        EXPECT_EQ(IsBraceGapProfile(page, staff, c.profile), c.gapBrace) << c.name;
    }
}

// A space between two joined staves taller than the search's work arrays:
// the window is cut to them, and the bracket across it is still found.
TEST(BracesAndBrackets, ASpaceTallerThanTheWorkArrays)
{
    const RasterStaff upper{300, 900, 20};
    const RasterStaff lower{300, 900, 2500};
    CTestPage page(1000, 2620);
    DrawStaff(page, upper);
    DrawStaff(page, lower);
    FillBlack(page, 250, 20, 262, lower.Bottom() + 2);
    StaffRecord top = MakeStaffRecord(upper, 10);
    StaffRecord bottom = MakeStaffRecord(lower, 10);
    top.Flags = kStaffJoinBelow;
    bottom.Flags = kStaffJoinAbove;
    CRasterAnalysis analysis(page, {top, bottom});
    EXPECT_EQ(FindBracesAndBrackets(analysis.Page()), 1);
    EXPECT_EQ(analysis.Staff(0).BracketWord, kBracketToNext);
    EXPECT_EQ(analysis.Staff(1).BracketWord, kBracketToPrevious);
    EXPECT_EQ(analysis.Staff(0).BraceWord, 0);
}

// More runs in a space than the column-run table holds: the space's block
// takes the first 99 and no more.
TEST(SpaceBarlinesBounds, NoMoreRowsThanTheRunTableHolds)
{
    const RasterStaff upper{100, 900, 100};
    const RasterStaff lower{100, 900, 240};
    CTestPage page(1000, 400);
    DrawStaff(page, upper);
    DrawStaff(page, lower);
    for (int x = 110; x < 890; x += 6)
        FillBlack(page, x, 100, x + 2, 322);
    StaffRecord top = MakeStaffRecord(upper, 10);
    StaffRecord bottom = MakeStaffRecord(lower, 10);
    top.Flags = top.Links = kStaffJoinBelow;
    bottom.Flags = bottom.Links = kStaffJoinAbove;
    CRasterAnalysis analysis(page, {top, bottom});
    const BarlineBlock nextBlock = analysis.SpaceBarlines().blocks[2];
    FindSpaceBarlines(analysis.Page(), analysis.Counts(), &IsWavyStrokeRect);
    EXPECT_LE(analysis.SpaceBarlines().blocks[1].Count(), 100);
    EXPECT_EQ(analysis.SpaceBarlines().blocks[2].rows[0].left, nextBlock.rows[0].left);
}

} // namespace
