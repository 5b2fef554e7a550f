/*
 * Exercises the cursor that walks from score part through page, system and stave to the objects in
 * a stave: saving and restoring its place, starting from zeroed memory, and the block locks it
 * holds. Levels are selected from the top down, and dropping one also drops those below it.
 * Cursors on the same blocks each add a lock of their own.
 */
#include "store/object_stream.h"
#include "store/score_cursor.h"
#include "support/score_fixture.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <iterator>

TEST(ScoreCursor, RestoreBringsBackPathAndIteration)
{
    TestScore score({.pages = 2, .systems = 2, .staves = 2});
    ASSERT_TRUE(score.SelectStave(1, 0, 1, 1, 1));
    FirstObject(score.context, 1);
    // One step past the first object stands at offset 18 of the stream, the value the mark has to
    // carry.
    NextObject(score.context, 1);
    CursorMark mark;
    ASSERT_EQ(SaveCursor(score.context, 1, mark), 1);
    EXPECT_EQ(mark.m_anIndex[CD_PAGE], 1);
    EXPECT_EQ(mark.m_nObject, 18);
    EXPECT_EQ(mark.m_nCurrent, 18);

    // Clears the path first, so the checks below can only pass if the restore rebuilds it.
    ResetCursor(score.context, 1);
    ASSERT_EQ(RestoreCursor(score.context, 1, mark), 1);
    EXPECT_EQ(GetCursorLevel(score.context, 1), SL_STAVE);
    EXPECT_EQ(GetSystemIndex(score.context, 1), 1);
    EXPECT_EQ(GetObjectOffset(score.context, 1), 18);
    EXPECT_TRUE(HasTag(GetCurrentObject(score.context, 1), "send"));
}

TEST(ScoreCursor, RestoreLeavesAStoredMinusOneUnselected)
{
    struct Row {
        const char* name;
        std::int16_t indices[4];
        int level;
    };
    // Restoring stops at the first level that is -1 or cannot be selected and still returns 1.
    // With two pages, {0, 5, 0, 0} ends at the score part, and the later zeros are not tried.
    const Row rows[] = {
        {"no score part", {-1, -1, -1, -1}, SL_SCORE},
        {"score part only", {0, -1, -1, -1}, SL_SCOREPART},
        {"page only", {0, 1, -1, -1}, SL_PAGE},
        {"system without stave", {0, 1, 1, -1}, SL_SYSTEM},
        {"a page that no longer exists", {0, 5, 0, 0}, SL_SCOREPART},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TestScore score({.pages = 2, .systems = 2, .staves = 2});
        // Stands on stave 1 so that a relative step from -1 would find stave 0.
        ASSERT_TRUE(score.SelectStave(1, 0, 1, 1, 1));
        CursorMark mark{};
        std::copy(std::begin(row.indices), std::end(row.indices), mark.m_anIndex);
        EXPECT_EQ(RestoreCursor(score.context, 1, mark), 1);
        EXPECT_EQ(GetCursorLevel(score.context, 1), row.level);
    }
}

TEST(ScoreCursor, ResetWorksOnANeverUsedCursor)
{
    TestScore score;
    // Zeroed memory reads as index 0 on each level, not as the -1 of an unselected one. Without
    // the reset writing -1, kSelectNext would step from 0 to 1 in a score that has one part.
    std::memset(&score.context->m_aCursors[2], 0, sizeof(ScoreCursor));
    EXPECT_EQ(ResetCursor(score.context, 2), SL_SCORE);
    EXPECT_EQ(GetScorePartIndex(score.context, 2), -1);
    EXPECT_EQ(SelectScorePart(score.context, 2, kSelectNext), SL_SCOREPART);
}

TEST(ScoreCursor, SelectionsLockExactlyTheSelectedBlocks)
{
    TestScore score({.staves = 2});
    ASSERT_TRUE(score.SelectStave(1, 0, 0, 0, 1));
    ASSERT_TRUE(score.SelectStave(2, 0, 0, 0, 1));
    const ScoreCursor& c = score.context->m_aCursors[1];
    for (HBLOCK block : c.m_ahBlock)
        EXPECT_EQ(platform::BlockLockCount(block), 2);
    // Copied before unselecting, since c is a live reference and its handles may change.
    const HBLOCK stave = c.m_ahBlock[CD_STAVE];
    const HBLOCK system = c.m_ahBlock[CD_SYSTEM];
    // Dropping the system releases the stave below it as well, so both counts fall from 2 to 1;
    // cursor 2 still holds the rest.
    UnselectSystem(score.context, 1);
    EXPECT_EQ(platform::BlockLockCount(stave), 1);
    EXPECT_EQ(platform::BlockLockCount(system), 1);
    ResetCursor(score.context, 2);
    EXPECT_EQ(platform::BlockLockCount(stave), 0);
}

TEST(ScoreCursor, InvalidCursorNumbersFail)
{
    TestScore score;
    EXPECT_EQ(SelectScorePart(score.context, 4, 0), 0);
    EXPECT_EQ(SelectScorePart(score.context, -1, 0), 0);
    EXPECT_EQ(SelectScorePart(nullptr, 0, 0), 0);
    EXPECT_EQ(GetCursorLevel(score.context, 4), 0);
    CursorMark mark{};
    EXPECT_EQ(SaveCursor(score.context, 9, mark), 0);
}
