// The slanted bands of the beam line search against the page's pixels:
// each band measured through the summed rows and through the column runs,
// on a random page, at its edges and off them, for rising and falling
// slopes.

#include "recognition/symbols/slanted_columns.h"
#include "recognition/test_page.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace
{

constexpr int kWidth = 48;
constexpr int kHeight = 40;

// The black pixels of column x in rows [top, bottom) clipped to the page.
int BlackPixels(const CTestPage& page, int x, int top, int bottom)
{
    int black = 0;
    for (int y = std::max(top, 0); y < std::min(bottom, page.Height()); ++y)
        black += page.Black(x, y) ? 1 : 0;
    return black;
}

struct Band {
    std::vector<std::int16_t> counts;
    int measured = 0;
    int min = 0;
    int max = 0;
    int mean = 0;
};

Band Measure(CSlantedColumns& columns, int y, int height, int n)
{
    Band band;
    band.counts.assign(static_cast<std::size_t>(n), -1);
    band.measured = columns.Measure(y, height, band.counts.data(), band.min, band.max, band.mean);
    return band;
}

} // namespace

TEST(SlantedColumns, BandsOverSummedRowsCountThePagesPixels)
{
    CTestPage drawn(kWidth, kHeight);
    std::mt19937 random(7);
    drawn.Randomise(random, false);
    // Black runs through the first and the last row, which clipping cuts.
    for (int x = 0; x < kWidth; x += 3) {
        drawn.SetBlack(x, 0, true);
        drawn.SetBlack(x, kHeight - 1, true);
    }
    CBuiltPage built(drawn);
    struct Case {
        const char* name;
        int x;
        int n;
        double slope;
        int from; // the summed rows
        int to;
    };
    const Case cases[] = {
        {"level, inside the page", 4, 12, 0.0, 10, 30},
        {"falling", 0, 16, 0.7, 5, 25},
        {"rising", 20, 14, -0.45, 12, 36},
        {"steep, through the top and the bottom", 30, 18, 2.5, -20, 20},
        {"rows above the page", 8, 10, 0.2, -15, 6},
        {"rows below the page", 8, 10, -0.2, 33, 50},
        {"columns off the left edge", -5, 12, 0.5, 0, 20},
        {"columns off the right edge", 40, 14, -0.5, 10, 30},
        {"one row", 10, 8, 0.0, 17, 18},
        {"no rows", 10, 8, 0.0, 17, 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CSlantedColumns summed(built.Page(), c.x, c.n, c.slope);
        summed.SumRows(c.from, c.to);
        CSlantedColumns plain(built.Page(), c.x, c.n, c.slope);
        // Bands inside the sums, at their ends and across them.
        for (int y = c.from - 3; y <= c.to + 1; ++y) {
            for (int height = 0; height <= 5; ++height) {
                const Band got = Measure(summed, y, height, c.n);
                const Band expected = Measure(plain, y, height, c.n);
                EXPECT_EQ(got.counts, expected.counts) << "y " << y << " height " << height;
                EXPECT_EQ(got.measured, expected.measured);
                EXPECT_EQ(got.min, expected.min);
                EXPECT_EQ(got.max, expected.max);
                EXPECT_EQ(got.mean, expected.mean);
                int i = 0;
                for (int x = std::max(c.x, 0); x < std::min(c.x + c.n, kWidth); ++x, ++i) {
                    const int top = y + RoundHalfUp((x - c.x) * c.slope);
                    EXPECT_EQ(got.counts[static_cast<std::size_t>(i)],
                              BlackPixels(drawn, x, top, top + height))
                        << "column " << x << " y " << y << " height " << height;
                }
            }
        }
    }
}
