// The edge cases of the run readers, the run measures and the profile
// helpers of the page analysis.

#include "test_page.h"

#include "recognition/pages/runs/profile_fits.h"
#include "recognition/pages/runs/projections.h"
#include "recognition/pages/runs/run_lookup.h"
#include "recognition/pages/runs/run_measures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace
{

// A page whose row 0 holds black runs at [2, 5) and [9, 12), and whose row
// 1 starts black.
CTestPage TwoRunPage()
{
    // The tests below rely on these sizes: rows of 20 pixels are padded to 32, and rows 2 and 3
    // stay white. Column 3 is black in row 0 alone, which the column reader's cases use.
    CTestPage page(20, 4);
    for (const int x : {2, 3, 4, 9, 10, 11})
        page.SetBlack(x, 0, true);
    page.SetBlack(0, 1, true);
    page.SetBlack(1, 1, true);
    return page;
}

// Fixes the record layout on known pixels: eight header words, then boundary pairs. The white row
// has the single closing pair (32, 32), hence length 10. Lines off the page must give a null
// record, not a neighbour's.
TEST(RunRecords, AWhiteRowHoldsOnePairOfItsPaddedLength)
{
    CBuiltPage built(TwoRunPage());
    const std::int16_t* record = RowRecord(built.Page(), 3, PageRowRuns(built.Page()));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record[0], 10);
    EXPECT_EQ(record[8], 32);
    EXPECT_EQ(record[9], 32);
    const std::int16_t* black = RowRecord(built.Page(), 1, PageRowRuns(built.Page()));
    EXPECT_EQ(black[8], 0) << "a run at x 0 is the pair (0, end)";
    EXPECT_EQ(black[9], 2);
    EXPECT_EQ(RowRecord(built.Page(), -1, PageRowRuns(built.Page())), nullptr);
    EXPECT_EQ(RowRecord(built.Page(), 4, PageRowRuns(built.Page())), nullptr);
    // Column 20 lies in the padding. The set stores a record for it, but the lookup is bounded by
    // the page width.
    EXPECT_EQ(ColumnRecord(built.Page(), 20, PageColumnRuns(built.Page())), nullptr);
}

// One position and the run expected there. In the column test, start and end are rows instead of
// columns.
struct RowRunCase {
    const char* name;
    int x;
    int y;
    int white;
    int start;
    int end;
};

// Covers each place a position can have relative to the runs 2 to 5 and 9 to 12. Off the row, the
// answer is white and empty, at 0 for a row outside the page or x below 0, and at the width for x
// past it.
TEST(RunReaders, FindRunInRowOnAndOffThePage)
{
    CBuiltPage built(TwoRunPage());
    const RowRunCase cases[] = {
        {"white row, whole width", 7, 3, 1, 0, 20},
        {"before the first run", 1, 0, 1, 0, 2},
        {"in the first run", 3, 0, 0, 2, 5},
        {"between the runs", 6, 0, 1, 5, 9},
        {"after the last run, clipped to the width", 15, 0, 1, 12, 20},
        {"x = -1", -1, 0, 1, 0, 0},
        {"x = Width", 20, 0, 1, 20, 20},
        {"row above the page", 3, -1, 1, 0, 0},
        {"row below the page", 3, 4, 1, 0, 0},
    };
    for (const RowRunCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Needs a variable of its own, because the reader overwrites the position with the start
        // of the run.
        std::int16_t x = static_cast<std::int16_t>(c.x);
        std::int16_t end = -1;
        EXPECT_EQ(FindRunInRow(built.Page(), x, end, c.y), c.white);
        EXPECT_EQ(x, c.start);
        EXPECT_EQ(end, c.end);
    }
}

// A column off the page gives the empty run at 0, whatever the row. Inside a column, rows above
// the page give 0 and rows below give the height, 4. The last two cases are on the page: column 3
// is black in row 0, so row 2 lies in the white run 1 to 4.
TEST(RunReaders, GetRunAtOffThePageIsWhiteAndEmpty)
{
    CBuiltPage built(TwoRunPage());
    const RowRunCase cases[] = {
        {"column left of the page", -1, 2, 1, 0, 0},
        {"column right of the page", 20, 2, 1, 0, 0},
        {"above the page", 3, -1, 1, 0, 0},
        {"below the page", 3, 4, 1, 4, 4},
        {"on the page", 3, 0, 0, 0, 1},
        {"under the black pixel", 3, 2, 1, 1, 4},
    };
    for (const RowRunCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::int16_t y = static_cast<std::int16_t>(c.y);
        std::int16_t end = -1;
        EXPECT_EQ(GetRunAt(built.Page(), c.x, y, end), c.white);
        EXPECT_EQ(y, c.start);
        EXPECT_EQ(end, c.end);
    }
}

// The row's boundaries are 2, 5, 9, 12, 32, 32, and ranges exclude their end. From 3 to 10 the
// count is 2 pixels of the first run and 1 of the second, 3 in all. Empty and reversed ranges, and
// one starting at the last boundary, must give 0.
TEST(RunReaders, CountBlackInRecordAtRunEdges)
{
    CBuiltPage built(TwoRunPage());
    const std::int16_t* row = RowRecord(built.Page(), 0, PageRowRuns(built.Page()));
    struct CountCase {
        const char* name;
        int from;
        int to;
        int count;
    };
    const CountCase cases[] = {
        {"ending where a run starts", 5, 9, 0},
        {"ending at the first run's start", 0, 2, 0},
        {"empty range", 4, 4, 0},
        {"reversed range", 10, 3, 0},
        {"from the last boundary on", 32, 40, 0},
        {"inside a run", 3, 4, 1},
        {"across both runs", 3, 10, 3},
        {"the whole row", 0, 32, 6},
    };
    for (const CountCase& c : cases) {
        EXPECT_EQ(CountBlackInRecord(c.from, c.to, row), c.count) << c.name;
        // Started from any place, near or far, none or past the record.
        for (const int start : {-1, 0, 1, 2, 7, 1000}) {
            // Set afresh for each call, so each listed place is really tried, whatever the
            // previous call left behind.
            int hint = start;
            EXPECT_EQ(CountBlackInRecordNear(c.from, c.to, row, hint), c.count)
                << c.name << ", from place " << start;
        }
    }
}

// A rectangle must lie wholly inside the 20 by 4 page and not be empty; it isn't clipped. When it
// is refused, the minimum, maximum and mean are still set to 0, while the count buffer isn't
// touched.
TEST(Projections, ARectangleNotInsideThePageLeavesTheCountsAlone)
{
    CBuiltPage built(TwoRunPage());
    // In order: right past the width, left below 0, top below 0, bottom past the height, and no
    // columns at all.
    const SRect outside[] = {{0, 0, 21, 2}, {-1, 0, 5, 2}, {0, -1, 5, 2}, {0, 0, 5, 5}, {3, 0, 3, 2}};
    for (const SRect& rect : outside) {
        // The value 77 marks words nobody wrote, and the 9s below show that the three measures are
        // really cleared.
        std::vector<std::int16_t> counts(8, 77);
        int mn = 9, mx = 9, mean = 9;
        EXPECT_EQ(ProjectRectRows(built.Page(), rect, mn, mx, mean, counts.data(),
                                  PageRowRuns(built.Page())),
                  0);
        EXPECT_EQ(ProjectRect(built.Page(), rect, mn, mx, mean, counts.data(),
                              PageColumnRuns(built.Page())),
                  0);
        EXPECT_EQ(mn, 0);
        EXPECT_EQ(mx, 0);
        EXPECT_EQ(mean, 0);
        EXPECT_EQ(counts, std::vector<std::int16_t>(8, 77));
    }
    // Rows counted up to edges: rows not inside the page, none, or no run
    // set.
    const int edges[] = {0, 5, 20};
    // The last entry has valid rows but no run set, so it tests the null base by itself.
    const struct {
        int top;
        int bottom;
        bool base;
    } rows[] = {{0, 5, true}, {2, 5, true}, {-1, 1, true}, {1, 1, true}, {0, 2, false}};
    for (const auto& r : rows) {
        // Nine ints are three rows of three edges, exactly what rows 2 to 5 would need, so that
        // case turns on the bottom lying past the height of 4.
        std::vector<int> upTo(9, 77);
        EXPECT_FALSE(ProjectRowsUpToEdges(built.Page(), r.top, r.bottom, edges, upTo,
                                          r.base ? PageRowRuns(built.Page()) : nullptr))
            << "rows " << r.top << " to " << r.bottom;
        EXPECT_EQ(upTo, std::vector<int>(9, 77));
    }
}

// One row at 300 dpi: RecDpi/8 = 37, RecDpi/16 = 18, RecDpi/32 = 9.
struct BridgeCase {
    const char* name;
    // Must be ascending and apart, since touching runs would merge into one on the page.
    std::vector<std::pair<int, int>> runs; // black [start, end)
    int x;
    // The expected return value, from the start of the joined run to its end with the bridged gaps
    // counted in: 10 to 30 joined with 34 to 71 gives 61.
    int length;
    // Stays at -1, the value set before the call, where no run is found.
    int end;
};

// Each limit is tried on both sides. A run of 37 still joins and one of 38 doesn't; a gap to the
// left must be under 18 and one to the right under 9. From a white position, a gap of 8 between
// long runs is bridged and one of 9 is not.
TEST(RunMeasures, BridgedBlackRunAtAgainstTheResolutionThresholds)
{
    // Two cases depend on more than one gap. In the one with a short neighbour, 50 to 60 joins 30
    // to 40, but that run of 10 doesn't carry the join on to 0 to 20, so the length is 30. In the
    // one with long gaps, the three runs have 9 + 8 + 5 = 22 black pixels against 15 + 8 = 23
    // white, so just the middle run is returned.
    const BridgeCase cases[] = {
        {"a run longer than 37 stands alone", {{10, 20}, {25, 63}}, 30, 38, 63},
        {"a run of 37 joins", {{10, 30}, {34, 71}}, 40, 61, 71},
        {"left gap of 17 joins", {{0, 20}, {37, 47}}, 40, 47, 47},
        {"left gap of 18 does not", {{0, 20}, {38, 48}}, 40, 10, 48},
        {"right gap of 8 joins", {{10, 20}, {28, 48}}, 12, 38, 48},
        {"right gap of 9 does not", {{10, 20}, {29, 49}}, 12, 10, 20},
        {"a gap of twice the run does not join", {{0, 30}, {36, 39}}, 37, 3, 39},
        {"two neighbours on the left", {{0, 20}, {30, 50}, {60, 70}}, 65, 70, 70},
        {"a short neighbour stops the second join", {{0, 20}, {30, 40}, {50, 60}}, 55, 30, 60},
        {"gaps as long as the black: the run alone", {{0, 9}, {24, 32}, {40, 45}}, 26, 8, 32},
        {"white gap of 8 between long runs", {{0, 16}, {24, 40}}, 20, 40, 40},
        {"white gap of 9 joins nothing", {{0, 18}, {27, 45}}, 20, 0, -1},
        {"white before the first run", {{10, 20}}, 5, 0, -1},
    };
    for (const BridgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        CTestPage page(200, 1);
        for (const auto& [start, stop] : c.runs)
            for (int x = start; x < stop; ++x)
                page.SetBlack(x, 0, true);
        CBuiltPage built(page, 300);
        std::int16_t end = -1;
        EXPECT_EQ(BridgedBlackRunAt(built.Page(),
                                    RowRecord(built.Page(), 0, PageRowRuns(built.Page())), c.x,
                                    end),
                  c.length);
        EXPECT_EQ(end, c.end);
    }
}

// A run through the right edge of the page into the black padding: its end
// is clipped to the width and written back into the record.
TEST(RunMeasures, AClippedEndIsWrittenBackIntoTheRecord)
{
    // The page is built anew for each of the two functions, because the first call changes the
    // record that the second would start from.
    for (const bool bridged : {false, true}) {
        CTestPage page(20, 1);
        // Runs on to 32, past the width of 20, to put black pixels into the padding.
        for (int x = 14; x < 32; ++x)
            page.SetBlack(x, 0, true);
        CBuiltPage built(page, 300);
        std::int16_t* record = RowRecord(built.Page(), 0, PageRowRuns(built.Page()));
        EXPECT_EQ(record[9], 32);
        std::int16_t end = -1;
        // The run 14 to 32 is clipped to 14 to 20, so both functions return 6.
        EXPECT_EQ(bridged ? BridgedBlackRunAt(built.Page(), record, 16, end)
                          : BlackRunAt(built.Page(), record, 16, end),
                  6);
        EXPECT_EQ(end, 20);
        // The stored end has changed from 32 to 20, so the record no longer describes the padding.
        // Checks of raw records against pixels must come before such a call.
        EXPECT_EQ(record[9], 20);
        EXPECT_EQ(BlackRunAt(built.Page(), record, 3, end), 0) << "white";
        EXPECT_EQ(BlackRunAt(built.Page(), record, 20, end), 0) << "at the page width";
        // The set's pair index, taken before the end was clipped, still
        // finds every run of the row.
        for (int x = 0; x < 20; ++x) {
            std::int16_t start = static_cast<std::int16_t>(x);
            end = -1;
            const int white = FindRunInRow(built.Page(), start, end, 0);
            // Up to x 13 the white run 0 to 14 is expected, from 14 on the black run 14 to 20.
            EXPECT_EQ(white, x < 14 ? 1 : 0) << x;
            EXPECT_EQ(start, x < 14 ? 0 : 14) << x;
            EXPECT_EQ(end, x < 14 ? 14 : 20) << x;
        }
    }
}

// A histogram is a header of 8 words followed by one counter per level, so level n is at word 8 +
// n. Heights that are too low or too high are refused with 0; otherwise the largest counter is
// returned.
TEST(ProfileFits, HistogramLimits)
{
    // Nine values for the nine columns of the rectangle. Level 2 occurs three times and level 1
    // twice; 0, -3 and 9 lie outside the levels checked here.
    const std::vector<std::int16_t> values = {0, 1, 2, 2, 5, 2, 1, 9, -3};
    std::vector<std::int16_t> profile(20, -1);
    struct HistogramCase {
        const char* name;
        int height;
        int largest;
    };
    const HistogramCase cases[] = {
        {"height 2 is too low", 2, 0},
        {"height 3", 3, 3},
        {"height 6 counts level 5", 6, 3},
        {"height 32760 is too high", 32760, 0},
    };
    for (const HistogramCase& c : cases) {
        SCOPED_TRACE(c.name);
        const SRect rect{10, 0, 19, static_cast<std::int16_t>(c.height)};
        // Room for the header and one word per level, so that a refusal comes from the height and
        // not from a short buffer.
        std::vector<std::int16_t> big(static_cast<std::size_t>(8 + std::max(c.height, 0)), -1);
        EXPECT_EQ(BuildProfileHistogram(rect, values, big), c.largest);
        // Nothing is expected in the buffer after a refusal.
        if (c.largest == 0)
            continue;
        EXPECT_EQ(big[0], 10);
        EXPECT_EQ(big[3], c.height);
        EXPECT_EQ(big[4], 0);
        EXPECT_EQ(big[8 + 2], 3);
        EXPECT_EQ(big[8 + 1], 2);
    }
    // Height 20 needs 8 + 20 = 28 words and the profile has 20, so it is refused although the
    // height itself is fine.
    EXPECT_EQ(BuildProfileHistogram(SRect{0, 0, 9, 20}, values, profile), 0)
        << "a profile shorter than its levels";
}

TEST(ProfileFits, FindProfileLevelStopsAtTheEndOfTheProfile)
{
    // Spacing 4 (limit 13), reference 20: no counter ever exceeds the bar,
    // and the search must not read past the profile's 12 words.
    std::vector<std::int16_t> profile(12, 0);
    profile[6] = 4;
    profile[7] = 20;
    // With no level above the bar the result is 4084 and not 0, so callers can't take 0 as the
    // sign that nothing was found.
    EXPECT_EQ(FindProfileLevel(profile), 4095 - 8 - 3);
    // A peak at level 9 (index 17) above the bar.
    profile.assign(24, 0);
    // The refill clears the whole profile, so the spacing and the reference have to be set again.
    profile[6] = 4;
    profile[7] = 20;
    profile[16] = 16;
    profile[17] = 18;
    // The result is a level, not an index: word 17 less the 8 header words. Level 8 holds 16 and
    // level 9 holds 18, so the search must settle on the higher of the two.
    EXPECT_EQ(FindProfileLevel(profile), 9) << "the peak, moved down once and back";
    // A reference count below 8 lowers the bar still, and ends.
    profile[7] = 5;
    // Pins down just that the search ends with a positive level, not which one.
    EXPECT_GT(FindProfileLevel(profile), 0);
    profile[6] = 4000;
    // A spacing far larger than the profile must end the search too, at 4095 - 8 = 4087.
    EXPECT_EQ(FindProfileLevel(profile), 4087);
}

// The fits start at index 1 and end at the first zero value or at the given length. They return
// the index where they stopped, not the number of points, and 0 when that is too short to fit.
TEST(ProfileFits, LinesAndParabolas)
{
    // 300 dpi: a fit needs 2 RecUnit = 8 points.
    const CRecognitionPage page;
    double slope = 0, offset = 0, residual = -1;
    // Too short: stops at index 5 of 40 (below 40 / 4).
    std::vector<std::int16_t> values(40, 0);
    // Index 0 is left at 0 for the whole test, and the fits must not take it for the end of the
    // data.
    for (int i = 1; i < 5; ++i)
        values[i] = static_cast<std::int16_t>(3 * i + 7);
    // The zero at index 5 ends the data, and 5 is below 40 / 4 = 10.
    EXPECT_EQ(FitLine(page, values.data(), 40, slope, offset, residual), 0);
    for (int i = 1; i < 40; ++i)
        values[i] = static_cast<std::int16_t>(3 * i + 7);
    EXPECT_EQ(FitLine(page, values.data(), 40, slope, offset, residual), 40);
    EXPECT_NEAR(slope, 3.0, 1e-9);
    EXPECT_NEAR(offset, 7.0, 1e-9);
    EXPECT_NEAR(residual, 0.0, 1e-9);
    // An exact parabola 2x^2 - 30x + 150, never zero, stopping at a zero.
    for (int i = 1; i < 30; ++i)
        values[i] = static_cast<std::int16_t>(2 * i * i - 30 * i + 150);
    // Index 30 still holds 3 * 30 + 7 = 97 from the line above, as do the later ones their own
    // values. Without this zero the fit would run on into them and the parabola would no longer be
    // exact.
    values[30] = 0;
    double a = 0, b = 0, c = 0;
    EXPECT_EQ(FitParabola(page, values.data(), 40, a, b, c, residual), 30);
    EXPECT_NEAR(a, 2.0, 1e-6);
    EXPECT_NEAR(b, -30.0, 1e-6);
    EXPECT_NEAR(c, 150.0, 1e-6);
    EXPECT_NEAR(residual, 0.0, 1e-6);
}

// FitLineOneApart gives FitLine's doubles bit for bit: a beam's slope,
// its offset and the segments it accepts must not move by a rounding.
// Values at the ends of the 16-bit range, x at both ends of it and past
// them, counts up to and past the exact sums' limit, steps of 1, -1 and 2,
// then random segments.
TEST(ProfileFits, FitLineOneApartIsFitLineToTheLastBit)
{
    // A segment of points at x = first, first + step and so on, whose values also change by a
    // fixed amount.
    struct Case {
        int first;
        int step;
        int count;
        int value;   // the first value
        int advance; // added from point to point
    };
    constexpr std::int16_t kHigh = std::numeric_limits<std::int16_t>::max();
    constexpr std::int16_t kLow = std::numeric_limits<std::int16_t>::min();
    // The ends are met exactly: from kHigh - 14, 15 points in steps of 1 finish on kHigh. From
    // kHigh upwards the x values leave the 16-bit range. The single point and the step of 2 check
    // that both functions agree on odd input as well.
    const Case cases[] = {
        {100, 1, 5, 40, 3},         {100, -1, 5, 40, -3},        {0, 1, 1, 7, 0},
        {kHigh, -1, 15, kHigh, 0},  {kHigh - 14, 1, 15, kLow, 0}, {kLow, 1, 15, kLow, 0},
        {kHigh, 1, 5, 10, 1},       {kLow, -1, 5, 10, 1},        {500, 1, 16, kHigh, 0},
        {500, 1, kMaxOneApartPoints, kHigh - 20, -3}, {500, 2, 5, 10, 1}, {2479, -1, 5, 3507, -1},
        {kHigh, -1, 26, kHigh, 0},  {kLow, 1, 26, kHigh, -1000}, // FitLine's doubles round here
    };
    // Must hold the longest segment below, which has kMaxOneApartPoints + 1 points.
    std::vector<std::int16_t> values(64);
    const auto expectSame = [&](int first, int step, int count) {
        // Both pairs start at 0, so they also compare equal when neither function writes a result.
        double slope = 0, offset = 0, wantSlope = 0, wantOffset = 0;
        const bool fitted = FitLineOneApart(first, step, count, values.data(), slope, offset);
        EXPECT_EQ(fitted, FitLine(first, step, count, values.data(), wantSlope, wantOffset));
        // Comparing bits is stricter than comparing doubles: 0.0 and -0.0 count as different,
        // while two identical NaNs count as equal.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(slope), std::bit_cast<std::uint64_t>(wantSlope))
            << "first " << first << " step " << step << " count " << count << ": " << slope << " for "
            << wantSlope;
        EXPECT_EQ(std::bit_cast<std::uint64_t>(offset), std::bit_cast<std::uint64_t>(wantOffset))
            << "first " << first << " step " << step << " count " << count << ": " << offset << " for "
            << wantOffset;
    };
    for (const Case& c : cases) {
        // Clamping keeps a case whose values would leave the 16-bit range at the limit, instead of
        // letting them wrap round.
        for (int i = 0; i < c.count; ++i)
            values[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(std::clamp<int>(
                c.value + i * c.advance, std::numeric_limits<std::int16_t>::min(), kHigh));
        expectSame(c.first, c.step, c.count);
    }
    // A fixed seed gives the same segments on each run, so a failure can be repeated.
    std::mt19937 random(20261218);
    for (int round = 0; round < 20000; ++round) {
        // Gives 2 to kMaxOneApartPoints + 1 points, so the longest segments are one past the
        // limit.
        const int count = 2 + static_cast<int>(random() % kMaxOneApartPoints);
        // The cast keeps the low 16 bits of each draw, so the values cover the whole range,
        // negative ones included.
        for (int i = 0; i < count; ++i)
            values[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(random());
        const int step = round % 2 == 0 ? 1 : -1;
        expectSame(static_cast<int>(random() % 32000), step, count);
    }
}

// The counter at level n is the number of columns whose value is at least n. Values 3, 0, 5, 1
// give 4 at level 0, 3 at level 1 and 2 at levels 2 and 3; the 5 lies above the top level and
// still counts in each.
TEST(ProfileFits, CumulativeProfileCountsColumnsReachingEachLevel)
{
    const std::int16_t values[] = {3, 0, 5, 1};
    std::int16_t counts[4] = {9, 9, 9, 9};
    EXPECT_EQ(CumulativeProfile(SRect{10, 0, 14, 4}, 10, 14, values, counts), 0);
    EXPECT_EQ(std::vector<std::int16_t>(counts, counts + 4), (std::vector<std::int16_t>{4, 3, 2, 2}));
    // Just column 12 is taken, whose value is at index 12 - 10 = 2, the 5. The counters are set
    // anew and not added to, so the earlier 4, 3, 2, 2 become 1 throughout.
    CumulativeProfile(SRect{10, 0, 14, 4}, 12, 13, values, counts);
    EXPECT_EQ(std::vector<std::int16_t>(counts, counts + 4), (std::vector<std::int16_t>{1, 1, 1, 1}));
}

} // namespace
