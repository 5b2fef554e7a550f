// The weighted trapezoid membership at its edges.

#include "recognition/symbols/fuzzy_membership.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// Checks a fuzzy membership routine that scores each feature row against a trapezoid and combines
// the scores as a weighted mean. The caller passes an array whose last row receives the result, so
// the count includes that row. Expectations cover both the return value and what is written back
// into the rows.
struct MembershipCase {
    const char* name;
    FuzzyFeature feature; // weight 1
    double expected;
};

// Row order is weight, low, high, core start, core end, value, membership. Falling at 37.5 gives
// (40 - 37.5) / (40 - 30) = 0.25.
TEST(FuzzyMembership, OneFeatureOverItsTrapezoid)
{
    // low 10, core 20..30, high 40 unless said.
    const MembershipCase cases[] = {
        {"below low", {1, 10, 40, 20, 30, 9.9, 0}, 0.0},
        {"above high", {1, 10, 40, 20, 30, 40.1, 0}, 0.0},
        {"at low", {1, 10, 40, 20, 30, 10, 0}, 0.0},
        {"rising", {1, 10, 40, 20, 30, 15, 0}, 0.5},
        {"core low", {1, 10, 40, 20, 30, 20, 0}, 1.0},
        {"core high", {1, 10, 40, 20, 30, 30, 0}, 1.0},
        {"falling", {1, 10, 40, 20, 30, 37.5, 0}, 0.25},
        {"at high", {1, 10, 40, 20, 30, 40, 0}, 0.0},
        // The core is tested before the ramp.
        {"core starts at low", {1, 10, 40, 10, 30, 10, 0}, 1.0},
        {"core ends at high", {1, 10, 40, 20, 40, 40, 0}, 1.0},
        // A ramp narrower than 0.00001 is a step at 0.5.
        {"narrow rising ramp", {1, 10, 40, 10.000001, 30, 10.0000005, 0}, 0.5},
        {"narrow falling ramp", {1, 10, 40, 20, 39.999999, 39.9999995, 0}, 0.5},
    };
    for (const MembershipCase& c : cases) {
        // With a single feature of weight 1, the mean equals that feature's own membership, so one
        // expected number serves all four checks.
        std::vector<FuzzyFeature> rows{c.feature, FuzzyFeature{}};
        EXPECT_DOUBLE_EQ(FuzzyMembership(rows.data(), 2), c.expected) << c.name;
        EXPECT_DOUBLE_EQ(rows[0].membership, c.expected) << c.name;
        EXPECT_DOUBLE_EQ(rows[1].value, c.expected) << c.name;
        EXPECT_DOUBLE_EQ(rows[1].membership, c.expected) << c.name;
    }
}

TEST(FuzzyMembership, WeightedMeanOfTheFeatures)
{
    // The sum is 3 * 1 + 1 * 0.5 + 0 = 3.5, over a total weight of 4.
    std::vector<FuzzyFeature> rows{
        {3, 0, 10, 2, 8, 5, 0},  // 1
        {1, 0, 10, 2, 8, 1, 0},  // 0.5
        {0, 0, 10, 2, 8, 50, 0}, // 0, weight 0
        {},
    };
    EXPECT_DOUBLE_EQ(FuzzyMembership(rows.data(), 4), 3.5 / 4.0);
}

TEST(FuzzyMembership, NoWeightGivesZero)
{
    // The value 5 lies in the core, so plain division would give 1; a total weight this small must
    // give 0 instead. The sevens show that the result row is overwritten.
    std::vector<FuzzyFeature> rows{{0.000005, 0, 10, 2, 8, 5, 0}, {0, 0, 0, 0, 0, 7, 7}};
    EXPECT_DOUBLE_EQ(FuzzyMembership(rows.data(), 2), 0.0);
    EXPECT_DOUBLE_EQ(rows[1].value, 0.0);
    EXPECT_DOUBLE_EQ(rows[1].membership, 0.0);
    // Only the result row.
    FuzzyFeature only{0, 0, 0, 0, 0, 7, 7};
    EXPECT_DOUBLE_EQ(FuzzyMembership(&only, 1), 0.0);
    EXPECT_DOUBLE_EQ(only.value, 0.0);
}

} // namespace
