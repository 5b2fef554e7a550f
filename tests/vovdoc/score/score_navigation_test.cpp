/*
 * Checks how a score object's cursors are compared, moved, copied and restored, and how the areas
 * around staves are measured. Positions are packed into 32 bits, one byte each for score part,
 * page, system and stave, from the top down. The changed levels come back as a mask in which a
 * change at one level brings in all levels below it. Several cases also check that a call which
 * walks the score leaves the cursors where they were.
 */
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "support/score_fixture.h"
#include "vovdoc/score_object.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace
{

// Two score parts of 2 pages x 2 systems x 3 staves; parts 1, 2, 3 on the
// staves, except the last system of each score part, which lacks part 2.
struct NavigationScore : TestScore {
    CScore score{header, context};
    NavigationScore() : TestScore({.scoreParts = 2, .pages = 2, .systems = 2, .staves = 3})
    {
        for (int p = 0; p < 2; ++p)
            for (int g = 0; g < 2; ++g)
                for (int s = 0; s < 2; ++s) {
                    // Cursor 3 is taken down from the top for each system, and is left reset once
                    // all the tables are filled.
                    ResetCursor(context, 3);
                    SelectScorePart(context, 3, p);
                    SelectPage(context, 3, g);
                    SelectSystem(context, 3, s);
                    SystemStaffTable& table = context->m_aCursors[3].m_pSystem->m_StaffTable;
                    table.m_nDefined = 1;
                    table.m_nCount = 3;
                    const bool last = g == 1 && s == 1;
                    // Part 4 stands in for part 2 in the last system, so there are still three
                    // staves and only a match by part can fail there.
                    const int parts[3] = {1, last ? 4 : 2, 3};
                    for (int t = 0; t < 3; ++t)
                        table.m_aEntries[t].m_bPart = static_cast<std::uint8_t>(parts[t]);
                }
        ResetCursor(context, 3);
    }
};

} // namespace

TEST(ScoreNavigation, ComparePosTellsWhichLevelsWouldChange)
{
    NavigationScore s;
    ASSERT_TRUE(s.SelectStave(1, 0, 1, 1, 2));
    struct Row {
        const char* name;
        ScorePos position;
        int mask;
    };
    // Cursor 1 stands at 0x00010102. Stave, system and page add 0x100, 0x80 and 0x40. The page row
    // differs in the page byte only, yet gives 0x40 + 0x80 + 0x100 = 0x1c0, because the levels
    // below must be selected anew.
    const Row rows[] = {
        {"equal", 0x00010102, 0},
        {"stave only", 0x00010100, 0x100},
        {"system", 0x00010002, 0x180},
        {"page", 0x00000102, 0x1c0},
        {"another score part of this object", 0x01010102, 0x8000},
    };
    for (const Row& row : rows)
        EXPECT_EQ(s.score.ComparePos(1, row.position), row.mask) << row.name;
    // The object now belongs to score part 1, so the position is no longer foreign to it. The
    // cursor still stands in score part 0, which adds 0x20 to the mask: 0x1e0.
    s.score.m_nScorePart = 1;
    EXPECT_EQ(s.score.ComparePos(1, 0x01010102), 0x1e0) << "score part differs";
}

TEST(ScoreNavigation, SelectScorePosReportsTheLevelsItChanged)
{
    NavigationScore s;
    ASSERT_TRUE(s.SelectStave(1, 0, 1, 1, 2));
    EXPECT_EQ(s.score.SelectScorePos(1, 0x00010102), 0) << "already there";
    // The cursor goes from page 1 to page 0, so page, system and stave all count as changed.
    EXPECT_EQ(s.score.SelectScorePos(1, 0x00000001), 0x1c0);
    EXPECT_EQ(s.score.GetScorePos(1), 0x00000001u);
    EXPECT_EQ(s.score.SelectScorePos(1, 0x01000000), 0x8000) << "another score part";
    // There are three staves, so 9 cannot be selected. The refusal has the same value as a foreign
    // score part, and a caller cannot tell the two apart by it.
    EXPECT_EQ(s.score.SelectScorePos(1, 0x00000009), 0x8000) << "no stave 9";
    // The tag is the cursor's number in the top two bits of the position.
    EXPECT_EQ(s.score.GetTaggedScorePos(2) >> 30, 2u);
    ResetCursor(s.context, 2);
    EXPECT_EQ(s.score.GetScorePos(2), 0xffffffffu) << "unselected levels read 0xff";
}

TEST(ScoreNavigation, SteppingBySystems)
{
    NavigationScore s;
    struct Row {
        const char* name;
        bool forward;
        ScorePos from;
        bool matchPart;
        int result;
        ScorePos to;
    };
    // A step keeps the stave byte: back from page 1, system 0, stave 2 gives page 0, system 1,
    // stave 2. At either end of the score part the result is 0 and the output keeps its initial 0.
    // In the last row stave 1 shows part 2, which the next system lacks, so the step fails.
    const Row rows[] = {
        {"back within a page", false, 0x00000102, false, 1, 0x00000002},
        {"back across a page", false, 0x00010002, false, 1, 0x00000102},
        {"back from the first system", false, 0x00000002, false, 0, 0},
        {"forward within a page", true, 0x00000002, false, 1, 0x00000102},
        {"forward across a page", true, 0x00000101, false, 1, 0x00010001},
        {"forward from the last system", true, 0x00010101, false, 0, 0},
        {"by part into a system that shows it", true, 0x00000002, true, 1, 0x00000102},
        {"by part into a system without it", true, 0x00010001, true, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The work cursor is parked in score part 1, away from the walked positions in score part
        // 0, so a step that failed to restore it would show.
        ASSERT_TRUE(s.SelectStave(3, 1, 0, 0, 0));
        ScorePos out = 0;
        const int result = row.forward
                               ? s.score.StepScorePosForward(row.from, &out, row.matchPart, -1)
                               : s.score.StepScorePosBack(row.from, &out, row.matchPart, -1);
        EXPECT_EQ(result, row.result);
        EXPECT_EQ(out, row.to);
        EXPECT_EQ(s.score.GetScorePos(3), 0x01000000u) << "the work cursor is put back";
    }
}

TEST(ScoreNavigation, TheBandOfALoneStaveIsTheWholePage)
{
    TestScore store;
    CScore score(store.header, store.context);
    ASSERT_TRUE(store.SelectStave(0, 0, 0, 0, 0));
    SRect staff;
    SRect band;
    ASSERT_EQ(score.GetStaffBand(0, staff, band), 1);
    EXPECT_EQ(band.left, 0);
    EXPECT_EQ(band.top, 0);
    EXPECT_EQ(band.right, 2480);
    // The band ends on the page's last row, 3508 - 1 = 3507, while its right edge is the full
    // width 2480. The staff's own rectangle still starts at 200.
    EXPECT_EQ(band.bottom, 3508 - 1);
    EXPECT_EQ(staff.top, 200);
}

TEST(ScoreNavigation, BandsReachTheNeighbouringStaves)
{
    NavigationScore s;
    ASSERT_TRUE(s.SelectStave(0, 0, 0, 0, 1));
    SRect staff;
    SRect band;
    // The middle stave is measured, so both limits come from neighbours and neither from the page.
    ASSERT_EQ(s.score.GetStaffBand(0, staff, band), 1);
    EXPECT_EQ(band.top, 300) << "bottom of the stave above";
    EXPECT_EQ(band.bottom, 800) << "top of the stave below";
    EXPECT_EQ(s.score.GetStaveIndex(0), 1) << "the cursor is put back";
}

// A system's bands read at once: the first stave's reaches up to the system
// above, the last's down to the system below or the page's bottom, and a
// span shorter than the system still ends each band at the stave below.
TEST(ScoreNavigation, ASystemsBandsAreReadAtOnce)
{
    NavigationScore s;
    struct Row {
        int system;
        std::size_t room;
        std::vector<std::pair<int, int>> bands;
    };
    // Neighbouring bands share the gap between their staves: the first ends at 500, the top of the
    // second stave, and the second starts at 300, the bottom of the first. With room for two, the
    // second band still ends at 800, the top of a third stave that gets no band.
    const Row rows[] = {
        {0, 3, {{0, 500}, {300, 800}, {600, 500}}},
        {1, 3, {{300, 500}, {300, 800}, {600, 3508 - 1}}},
        {1, 2, {{300, 500}, {300, 800}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("system " + std::to_string(row.system) + " room " + std::to_string(row.room));
        ASSERT_TRUE(s.SelectStave(0, 0, 0, row.system, 1));
        // The cursor is taken up to system level first, so the check below can tell whether the
        // call left a stave selected.
        UnselectStave(s.context, 0);
        std::vector<SRect> bands(row.room);
        ASSERT_EQ(s.score.GetSystemStaffBands(0, bands), static_cast<int>(row.bands.size()));
        for (std::size_t stave = 0; stave < row.bands.size(); ++stave) {
            EXPECT_EQ(bands[stave].left, 0) << "stave " << stave;
            EXPECT_EQ(bands[stave].right, 2480) << "stave " << stave;
            EXPECT_EQ(bands[stave].top, row.bands[stave].first) << "stave " << stave;
            EXPECT_EQ(bands[stave].bottom, row.bands[stave].second) << "stave " << stave;
        }
        EXPECT_EQ(GetCursorLevel(s.context, 0), SL_SYSTEM) << "no stave is left selected";
        EXPECT_EQ(s.score.GetSystemIndex(0), row.system) << "the system is put back";
    }
}

TEST(ScoreNavigation, CursorComparisonsAndCopies)
{
    NavigationScore s;
    ASSERT_TRUE(s.SelectStave(1, 1, 0, 0, 0));
    ASSERT_TRUE(s.SelectStave(2, 0, 1, 1, 2));
    // The cursors differ in every level, starting with score part 1 against 0. Depth 256 goes down
    // to the stave and reports the difference as 1.
    EXPECT_EQ(s.score.CompareCursorPositions(1, 2, 16), 0) << "depth 16 compares nothing";
    EXPECT_EQ(s.score.CompareCursorPositions(1, 2, 256), 1);
    // Cursor 1 takes the position of cursor 2 down to the system, so its stave byte reads 0xff and
    // the two now agree at depth 128.
    EXPECT_EQ(s.score.CopyCursorPosition(1, 2, 128), 128);
    EXPECT_EQ(s.score.GetScorePos(1), 0x000101ffu) << "system level: no stave";
    EXPECT_EQ(s.score.CompareCursorPositions(1, 2, 128), 0);
    // Two pages of two systems each.
    EXPECT_EQ(s.score.CountScorePartSystems(2), 4);
    EXPECT_EQ(s.score.GetStaveIndex(2), 2);
    // Going to 256, the level the cursor already has, and going to 0 both change nothing and
    // return 0. Only 128 drops the stave and returns the level reached.
    EXPECT_EQ(s.score.UnselectToLevel(2, 256), 0);
    EXPECT_EQ(s.score.UnselectToLevel(2, 0), 0);
    EXPECT_EQ(s.score.GetStaveIndex(2), 2);
    EXPECT_EQ(s.score.UnselectToLevel(2, 128), SL_SYSTEM);
}

TEST(ScoreNavigation, WholeScorePartMarks)
{
    NavigationScore s;
    ASSERT_TRUE(s.SelectStave(1, 1, 0, 0, 0));
    EXPECT_EQ(s.score.SelectWholeScorePart(1, true), 1);
    EXPECT_EQ(s.score.IsScorePartSelected(1), 1);
    // The mark is looked up on the last system of the last page, away from page 0, system 0 where
    // cursor 1 stands, to show that it reaches the whole score part.
    SelectPage(s.context, 3, 1);
    SelectSystem(s.context, 3, 1);
    EXPECT_EQ(s.context->m_aCursors[3].m_pSystem->m_abKept[0] & 0x80, 0x80);
    EXPECT_EQ(s.score.SelectWholeScorePart(1, false), 1);
    EXPECT_EQ(s.score.IsScorePartSelected(1), 0);
}

TEST(ScoreNavigation, LevelCodes)
{
    const int codes[] = {16, 32, 64, 128, 256};
    // Each code is twice the one before, 16 shifted left by the index, so index 3 is 128.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(LevelCodeIndex(codes[i]), i);
        EXPECT_EQ(LevelCodeAt(i), codes[i]);
    }
    // 48 is 16 + 32, two codes together and not a level. A code that is not found gives -1, an
    // index past the end gives 0.
    EXPECT_EQ(LevelCodeIndex(48), -1);
    EXPECT_EQ(LevelCodeAt(5), 0);
}
