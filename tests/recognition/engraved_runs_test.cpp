// The run sets of pages engraved by LilyPond against their pixels, and the
// page truth against the page.

#include "engraved_pages.h"
#include "run_oracle.h"

#include "recognition/pages/runs/projections.h"
#include "recognition/pages/runs/run_lookup.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace
{

// The pages whose runs are compared with their pixels; this needs no level staff lines, so the
// list also holds systems_rotated-1.
class EngravedRunSets : public ::testing::TestWithParam<const char*>
{
};

// The level pages: their staff lines run along rows.
class LevelPages : public ::testing::TestWithParam<const char*>
{
};

// GoogleTest takes only letters, digits and underscores in a parameter's name.
std::string paramName(const ::testing::TestParamInfo<const char*>& info)
{
    std::string name = info.param;
    for (char& ch : name)
        if (ch == '-')
            ch = '_';
    return name;
}

TEST_P(EngravedRunSets, RecordsReadersAndProjectionsEqualThePixels)
{
    const CTestPage page = LoadEngravedPage(GetParam());
    const nlohmann::json truth = LoadPageTruth(GetParam());
    // Ends the test after a failed load: an empty truth gives width 0, while the fallback page is
    // 1 wide.
    ASSERT_EQ(page.Width(), truth.value("width", 0));
    ASSERT_EQ(page.Height(), truth.value("height", 0));
    CBuiltPage built(page, truth.value("dpi", 300));
    ExpectRecordsMatchPixels(page, built);
    std::mt19937 random(11);
    ExpectReadersMatchPixels(page, built, random, 4000);
    ExpectProjectionsMatchPixels(page, built, random, 4);
}

// Every staff line of the truth lies on black rows of the page: the row
// projection over the line's length peaks within two pixels of its y.
TEST_P(LevelPages, TruthStaffLinesLieOnTheRowProjection)
{
    const CTestPage page = LoadEngravedPage(GetParam());
    const nlohmann::json truth = LoadPageTruth(GetParam());
    ASSERT_FALSE(truth.contains("rotation"));
    CBuiltPage built(page, truth.value("dpi", 300));
    // Without staves the loops below would pass without checking a line.
    ASSERT_FALSE(truth["staves"].empty());
    std::vector<std::int16_t> counts(16);
    for (const auto& staff : truth["staves"])
        for (const auto& line : staff["lines"]) {
            const double y = line["y"];
            // The span is rounded inwards and cut by two pixels at each end, so the line's ends do
            // not lower the counts: 10.3 to 500.7 becomes 13 to 498.
            const int x1 = static_cast<int>(std::ceil(line["x1"].get<double>())) + 2;
            const int x2 = static_cast<int>(line["x2"].get<double>()) - 2;
            // The band is nine rows with the rounded y in the middle: y 100.4 gives top 96 and
            // rows 96 to 104.
            const int top = static_cast<int>(std::lround(y)) - 4;
            const SRect band{static_cast<std::int16_t>(x1), static_cast<std::int16_t>(top),
                             static_cast<std::int16_t>(x2), static_cast<std::int16_t>(top + 9)};
            int mn = 0, mx = 0, mean = 0;
            ProjectRectRows(built.Page(), band, mn, mx, mean, counts.data(),
                            PageRowRuns(built.Page()));
            // The middle of the rows the line blackens.
            double rows = 0, sum = 0;
            // A row belongs to the line when nine tenths of the band's width is black; a width of
            // 485 needs 436 pixels.
            for (int i = 0; i < 9; ++i)
                if (counts[i] >= (x2 - x1) * 9 / 10) {
                    rows += 1;
                    sum += top + i;
                }
            // Also keeps the division below from dividing by zero.
            ASSERT_GT(rows, 0) << "no black row near the line at y " << y;
            // Row r covers r to r + 1, hence the added half: black rows 99, 100 and 101 average
            // 100 and give a middle of 100.5.
            EXPECT_NEAR(sum / rows + 0.5, y, 1.0);
        }
}

INSTANTIATE_TEST_SUITE_P(Pages, EngravedRunSets,
                         ::testing::Values("systems-1", "systems_600-1", "systems_rotated-1",
                                           "systems_noisy-1", "systems_border-1", "keys-1",
                                           "key_changes_one_missing-1"),
                         paramName);
// A page whose truth has a "rotation" entry fails the test's first assertion, so it cannot be
// listed here.
INSTANTIATE_TEST_SUITE_P(Pages, LevelPages,
                         ::testing::Values("systems-1", "systems_600-1", "systems_noisy-1",
                                           "systems_border-1", "keys-1",
                                           "key_changes_one_missing-1"),
                         paramName);

} // namespace
