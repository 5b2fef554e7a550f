// The column counts read once for a stem side's trials, held against the
// black pixels counted column by column on random pages: every trial's
// profile equals the pixels' counts, and a rectangle they do not hold is
// refused (and projected afresh by ProjectTrialColumns).

#include "recognition/test_page.h"

#include "recognition/symbols/trial_column_counts.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace trial_column_counts
{
namespace
{

constexpr int kPageWidth = 160;
constexpr int kPageHeight = 240;

struct CountsCase {
    const char* name;
    int left;
    int right;
    // The edges read, in the order handed over (overlapping trials, repeats
    // and the page's first and last rows among them).
    std::vector<int> edges;
    LRect rect;
    // Whether the counts hold `rect`.
    bool held;
};

std::vector<std::int16_t> PixelProfile(const CTestPage& page, const LRect& rect)
{
    std::vector<std::int16_t> profile;
    for (int x = rect.left; x < rect.right; ++x)
        profile.push_back(static_cast<std::int16_t>(BlackInColumn(page, x, rect.top, rect.bottom)));
    return profile;
}

TEST(TrialColumnCounts, ProfilesMatchThePixelsAndOnlyHeldRectanglesAreRead)
{
    const std::vector<CountsCase> cases{
        {"one trial", 20, 60, {40, 60}, {20, 40, 60, 60}, true},
        {"overlapping trials, unsorted", 20, 60, {70, 50, 60, 80, 40, 60}, {20, 50, 60, 70}, true},
        {"a trial over two spans", 20, 60, {70, 50, 60, 80, 40, 60}, {20, 40, 60, 70}, true},
        {"columns inside the read ones", 20, 60, {40, 60, 80}, {30, 40, 45, 80}, true},
        {"page top and bottom", 0, kPageWidth, {0, kPageHeight, 100}, {0, 0, kPageWidth, kPageHeight}, true},
        {"a row not among the edges", 20, 60, {40, 60}, {20, 41, 60, 60}, false},
        {"columns left of the read ones", 20, 60, {40, 60}, {19, 40, 60, 60}, false},
        {"columns right of the read ones", 20, 60, {40, 60}, {20, 40, 61, 60}, false},
        {"an empty rectangle", 20, 60, {40, 60}, {20, 40, 20, 60}, false},
        {"edges below the page", 20, 60, {40, kPageHeight + 1}, {20, 40, 60, kPageHeight + 1}, false},
        {"columns off the page", kPageWidth - 10, kPageWidth + 1, {40, 60}, {kPageWidth - 10, 40, kPageWidth, 60},
         false},
    };
    std::mt19937 random(20261216);
    for (int round = 0; round < 3; ++round) {
        CTestPage image(kPageWidth, kPageHeight);
        image.Randomise(random, false);
        CBuiltPage built(image);
        for (const CountsCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", round " + std::to_string(round));
            CTrialColumnCounts counts;
            counts.Read(built.Page(), c.left, c.right, c.edges);
            const std::vector<std::int16_t> untouched(static_cast<std::size_t>(kPageWidth) + 1, -7);
            std::vector<std::int16_t> profile = untouched;
            EXPECT_EQ(counts.Project(c.rect, profile.data()), c.held);
            if (!c.held) {
                EXPECT_EQ(profile, untouched);
                continue;
            }
            profile.resize(static_cast<std::size_t>(c.rect.Width()));
            EXPECT_EQ(profile, PixelProfile(image, c.rect));
        }
    }
}

// A rectangle the counts do not hold is projected from the page, the same
// counts either way.
TEST(TrialColumnCounts, ProjectingFallsBackToThePage)
{
    std::mt19937 random(7);
    CTestPage image(kPageWidth, kPageHeight);
    image.Randomise(random, false);
    CBuiltPage built(image);
    CTrialColumnCounts counts;
    counts.Read(built.Page(), 20, 60, {40, 60});
    for (const LRect& rect : {LRect{20, 40, 60, 60}, LRect{10, 33, 70, 91}}) {
        std::vector<std::int16_t> fromCounts(static_cast<std::size_t>(rect.Width()));
        std::vector<std::int16_t> fromPage(fromCounts.size());
        ProjectTrialColumns(built.Page(), rect, fromCounts.data(), &counts);
        ProjectTrialColumns(built.Page(), rect, fromPage.data(), nullptr);
        EXPECT_EQ(fromCounts, PixelProfile(image, rect));
        EXPECT_EQ(fromPage, fromCounts);
    }
}

} // namespace
} // namespace trial_column_counts
