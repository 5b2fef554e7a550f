// The key-signature helpers of the sign recognition: the profile helpers,
// the position table, and key signatures and key changes engraved by
// LilyPond, with the staff table and the clef's edge taken from the truth.


#include "test_page.h"

#include "recognition/pages/key_signatures.h"
#include "recognition/pages/profile_helpers.h"
#include "recognition/pages/run_lookup.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{

TEST(ProfileHelpers, FindProfileValueWalksToTheValueOrStops)
{
    const std::vector<std::int16_t> p = {1, 4, 6, 5, 9, 2};
    EXPECT_EQ(FindProfileValue(p, 9, 2), 4);
    EXPECT_EQ(FindProfileValue(p, 7, 2), 4) << "9 becomes the best above 5, and 2 ends the walk";
    EXPECT_EQ(FindProfileValue(p, 8, 3), 4) << "9 > 6 and above 5";
    EXPECT_EQ(FindProfileValue(std::vector<std::int16_t>{7, 8, 2}, 9, 2), 1)
        << "2 lies below the best and below 8";
    EXPECT_EQ(FindProfileValue(std::vector<std::int16_t>{1, 2}, 9, 1), -1)
        << "the walk stops at the profile's end";
    EXPECT_EQ(FindProfileValueBackward(p, 5, 5, 1), 3) << "walking down: 2, 9 (the best), then 5";
    EXPECT_EQ(ProfileMinimum(p, 1, 4), 4);
    EXPECT_EQ(ProfileMinimum(p, 3, 3), 5);
    EXPECT_EQ(CountEmptyRows(SRect{0, 0, 5, 4}, std::vector<std::int16_t>{0, 3, 0, 1, 0}), 2);
    EXPECT_EQ(CountEmptyRows(SRect{0, 4, 5, 4}, std::vector<std::int16_t>{0}), 0);
}

TEST(ProfileHelpers, SinglePeaked)
{
    struct PeakCase {
        const char* name;
        std::vector<std::int16_t> profile;
        bool single;
    };
    const PeakCase cases[] = {
        {"rising then falling", {1, 3, 5, 4, 2}, true},
        {"constant", {3, 3, 3, 3}, true},
        {"one entry", {7}, true},
        {"falls, rises and falls again", {5, 3, 6, 2}, false},
        {"two peaks", {1, 5, 2, 5, 1}, false},
    };
    for (const PeakCase& c : cases)
        EXPECT_EQ(IsSinglePeaked(c.profile, static_cast<int>(c.profile.size())), c.single) << c.name;
}

TEST(KeyPositionTable, RowsByClefType)
{
    EXPECT_EQ(SharpPositions(7), SharpPositions(1));
    EXPECT_EQ(FlatPositions(8), FlatPositions(2));
    EXPECT_EQ((*SharpPositions(1))[0], 136);
    EXPECT_EQ((*FlatPositions(3))[5], 137);
    EXPECT_EQ((*SharpPositions(5))[6], 133);
    EXPECT_EQ(SharpPositions(6), nullptr);
    EXPECT_EQ(FlatPositions(9), nullptr);
    StaffBreakpoint lines{0, {100, 110, 120, 130, 140}};
    EXPECT_EQ(ExpectedPositionRow(lines, 136), 100);
    EXPECT_EQ(ExpectedPositionRow(lines, 135), 105);
    EXPECT_EQ(ExpectedPositionRow(lines, 128), 140);
    EXPECT_EQ(ExpectedPositionRow(lines, 137), 95);
    EXPECT_EQ(ExpectedPositionRow(lines, 127), 145);
}

// The searches that end before any page is read: a clef type without key
// positions, and a key change without strokes to measure.
TEST(KeySignatureSearch, AClefWithoutKeyPositionsGivesNoKey)
{
    StaffRecord staff{};
    const SignStaffRef ref{0, &staff};
    std::vector<std::int16_t> profile(64);
    const SignWorkBuffers buffers{{}, profile};
    KeySignatureRecord record{};
    EXPECT_EQ(FindKeySignature(1, 6, 100, 200, record, ref, buffers), 0);
    EXPECT_EQ(FindKeySignature(0, 9, 100, 200, record, ref, buffers), 0);
    SRect entry{40, 0, 60, 0};
    std::vector<std::int16_t> strokes = {4, 0, 0, 0};
    const SignWorkBuffers noStrokes{strokes, profile};
    EXPECT_EQ(FindCancellingNaturals(1, 4 | kKeySharps, entry, ref, noStrokes), 0);
    EXPECT_EQ(entry.left, 40);
    EXPECT_EQ(entry.right, 40) << "a failed search collapses the entry to its left";
}

} // namespace
