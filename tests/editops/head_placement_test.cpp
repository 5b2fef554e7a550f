// Note heads on the two sides of their stem, and dots that never share a
// space.

#include "editops/head_placement.h"
#include "support/stave_stream_fixture.h"

#include <gtest/gtest.h>
#include <random>
#include <set>
#include <vector>

namespace
{

// A stem whose heads are at the positions (stored in the given order); the
// stem is made current in cursor 0.
struct HeadStem : OneStave {
    HeadStem(std::uint8_t direction, const std::vector<int>& positions, int dots = 0)
    {
        StemPlan plan;
        plan.direction = direction;
        plan.notes.clear();
        for (int position : positions)
            plan.notes.push_back({position, 0, false});
        // Chord returns the chord's offset, and its first stem follows the 24-byte chord record.
        stem = writer.Chord(100, {plan}) + 24;
        // Byte 17 of the stem record is its dot count, which decides whether PlaceNoteHeads
        // touches the dot offsets at all.
        writer.At(stem)[17] = static_cast<std::uint8_t>(dots);
        SetChordStemNote(score.context, 0, stem - 24, stem, 0);
    }
    // Valid only because these stems have no attachments or ties: the heads then follow the
    // 36-byte stem without gaps, 18 bytes each. The index is not checked.
    std::uint8_t* head(int n) { return writer.At(stem + 36 + 18 * n); }
    int stem = 0;
};

} // namespace

TEST(HeadPlacement, AdjacentHeadsAlternateFromTheNormalSide)
{
    struct Row {
        const char* name;
        std::uint8_t direction;
        std::vector<int> positions; // stored order
        std::vector<int> sides;     // 0x40 left, 0x80 right, per stored head
    };
    // The normal side is left (0x40) for an up stem and right (0x80) for a down stem. The
    // alternation starts from the lowest head of an up stem and from the highest of a down stem:
    // for 133 and 132, the head at 132 is the normal one going up and 133 going down. A gap of two
    // positions starts again on the normal side.
    const std::vector<Row> rows = {
        {"ThreeAdjacentUp", kStemUp, {134, 133, 132}, {0x40, 0x80, 0x40}},
        {"ThreeAdjacentDown", kStemDown, {134, 133, 132}, {0x80, 0x40, 0x80}},
        {"ASecondUp", kStemUp, {133, 132}, {0x80, 0x40}},
        {"ASecondDown", kStemDown, {133, 132}, {0x80, 0x40}},
        {"AThirdStaysOnTheNormalSide", kStemUp, {134, 132}, {0x40, 0x40}},
        {"FourAdjacentUp", kStemUp, {135, 134, 133, 132}, {0x80, 0x40, 0x80, 0x40}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        HeadStem s(row.direction, row.positions);
        ASSERT_EQ(PlaceNoteHeads(s.score.context, 0), 1);
        std::vector<int> sides;
        for (std::size_t n = 0; n < row.positions.size(); ++n)
            sides.push_back(s.head(static_cast<int>(n))[10] & 0xC0);
        EXPECT_EQ(sides, row.sides);
    }
}

TEST(HeadPlacement, TheCrossStaffShiftCountsAndStays)
{
    // 132 drawn in the stave above compares as 196: far from 133.
    HeadStem s(kStemUp, {133, 132});
    // The flag adds 64 to the compared position, so the two heads are 63 apart instead of 1 and
    // both stay on the left.
    s.head(1)[10] = 0x20;
    ASSERT_EQ(PlaceNoteHeads(s.score.context, 0), 1);
    EXPECT_EQ(s.head(0)[10], 0x40);
    EXPECT_EQ(s.head(1)[10], 0x20 | 0x40);
}

TEST(HeadPlacement, NothingToPlaceWithoutHeadsOrAStave)
{
    HeadStem rest(kStemUp, {});
    EXPECT_EQ(PlaceNoteHeads(rest.score.context, 0), 0);
    TestScore score;
    EXPECT_EQ(PlaceNoteHeads(score.context, 0), 0);
}

TEST(HeadPlacement, DotsOfRandomRunsNeverShareASpace)
{
    // The fixed seed gives the same runs each time, so a failing round can be repeated.
    std::mt19937 random(116);
    for (int round = 0; round < 200; ++round) {
        const std::uint8_t direction = random() % 2 == 0 ? kStemUp : kStemDown;
        // Up to 12 heads, mostly adjacent, stored highest first as the store keeps them.
        std::vector<int> positions;
        int position = 140;
        const int count = 1 + static_cast<int>(random() % 12);
        // Steps of 1 or 3 keep the positions strictly descending, so no two heads of a stem share
        // a position.
        for (int n = 0; n < count; ++n) {
            positions.push_back(position);
            position -= 1 + (random() % 4 == 0 ? 2 : 0);
        }
        HeadStem s(direction, positions, 1);
        // On a dotted stem the old offset in the low four bits must be replaced, not kept or added
        // to.
        for (int n = 0; n < count; ++n)
            s.head(n)[10] = 0x03; // a stale dot offset
        ASSERT_EQ(PlaceNoteHeads(s.score.context, 0), 1);
        std::set<int> spaces;
        for (int n = 0; n < count; ++n) {
            const int offset = s.head(n)[10] & 0x0F;
            const int space = DotSpaceOf(positions[static_cast<std::size_t>(n)], offset);
            EXPECT_EQ(space % 2, 1) << "a dot on a line";
            // The insertion fails for a space that an earlier head's dot already has.
            EXPECT_TRUE(spaces.insert(space).second) << "round " << round << " head " << n;
        }
    }
}

TEST(HeadPlacement, WithoutDotsTheOffsetsStay)
{
    // The stem has no dots, so placing the heads may set the side bits but must leave the low four
    // bits alone.
    HeadStem s(kStemUp, {133, 132});
    s.head(0)[10] = 0x03;
    ASSERT_EQ(PlaceNoteHeads(s.score.context, 0), 1);
    EXPECT_EQ(s.head(0)[10] & 0x0F, 0x03);
    // The dot of 133 stays in its own space with offset 6. The head at 132 is on a line and would
    // go up to 133, which is taken, so offset 5 puts its dot down at 131; that in turn pushes the
    // dot of 131 down to 129.
    EXPECT_EQ(StaggerDots({133, 132, 131}), (std::vector<int>{6, 5, 5})); // 133, 131, 129
    EXPECT_EQ(StaggerDots({134, 133}), (std::vector<int>{6, 6}));         // 135, 133
}
