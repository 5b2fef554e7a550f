/*
 * Checks how the voice stems of single staves are gathered into a part-by-voice table, for one
 * system and for a whole score part. Each test selects staves through cursors, writes staff tables
 * and stems straight into the score, and compares the marked cells as {part, voice} pairs. A
 * stave's index picks its staff table entry, which gives the part; the stem slot gives the voice.
 */
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/used_voices.h"
#include "support/score_fixture.h"

#include <gtest/gtest.h>
#include <set>
#include <utility>

namespace
{

std::set<std::pair<int, int>> marked(const UsedVoiceTable& used)
{
    std::set<std::pair<int, int>> result;
    for (int p = 0; p < kMaxParts; ++p)
        for (int v = 0; v < kVoicesPerPart; ++v)
            if (used[p][v] != 0)
                result.insert({p, v});
    return result;
}

} // namespace

TEST(UsedVoices, StavesWithStemsMarkTheirPartsVoices)
{
    TestScore score({.systems = 2, .staves = 2});
    ScoreContext* c = score.context;
    ASSERT_EQ(SelectScorePart(c, 0, 0), SL_SCOREPART);
    SystemStaffTable& master = c->m_aCursors[0].m_pScorePart->m_Master;
    master.m_nCount = 2;
    master.m_aEntries[0].m_bPart = 0;
    master.m_aEntries[1].m_bPart = 1;
    // System 0 follows the master table; system 1 has its own, which puts its
    // staves in parts 5 and 4.
    ASSERT_TRUE(score.SelectStave(1, 0, 0, 0, 0));
    GetStaveHeader(c, 1)->m_anVoiceStems[0] = 3;
    ASSERT_TRUE(score.SelectStave(2, 0, 0, 1, 1));
    SystemStaffTable& own = c->m_aCursors[2].m_pSystem->m_StaffTable;
    // With its own table defined, system 1 no longer goes by the master: stave 1 with a stem in
    // slot 2 gives {4, 2}, where the master would give {1, 2}.
    own.m_nDefined = 1;
    own.m_nCount = 2;
    own.m_aEntries[0].m_bPart = 5;
    own.m_aEntries[1].m_bPart = 4;
    GetStaveHeader(c, 2)->m_anVoiceStems[2] = 1;

    UsedVoiceTable used;
    ASSERT_EQ(GetUsedVoicesInSystem(c, 1, used), 1);
    EXPECT_EQ(marked(used), (std::set<std::pair<int, int>>{{0, 0}}));
    // The table still holds {0, 0} from the call before, so this also requires each call to clear
    // it first.
    ASSERT_EQ(GetUsedVoicesInSystem(c, 2, used), 1);
    EXPECT_EQ(marked(used), (std::set<std::pair<int, int>>{{4, 2}}));
    ASSERT_EQ(GetUsedVoicesInScorePart(c, 0, used), 1);
    EXPECT_EQ(marked(used), (std::set<std::pair<int, int>>{{0, 0}, {4, 2}}));

    // A reset cursor must yield 0 and still empty the table.
    ResetCursor(c, 3);
    EXPECT_EQ(GetUsedVoicesInSystem(c, 3, used), 0);
    EXPECT_TRUE(marked(used).empty());
    EXPECT_EQ(GetUsedVoicesInScorePart(c, 3, used), 0);
}

TEST(UsedVoices, AStaveBeyondItsTableOrAPartBeyond35IsSkipped)
{
    TestScore score({.staves = 2});
    ScoreContext* c = score.context;
    ASSERT_EQ(SelectScorePart(c, 0, 0), SL_SCOREPART);
    SystemStaffTable& master = c->m_aCursors[0].m_pScorePart->m_Master;
    master.m_nCount = 1;
    master.m_aEntries[0].m_bPart = 200;
    // Stave 0 maps to part 200 and stave 1 has no entry, as the count is 1; the call still returns
    // 1.
    for (int s = 0; s < 2; ++s) {
        ASSERT_TRUE(score.SelectStave(1, 0, 0, 0, s));
        GetStaveHeader(c, 1)->m_anVoiceStems[1] = 1;
    }
    UsedVoiceTable used;
    ASSERT_EQ(GetUsedVoicesInScorePart(c, 0, used), 1);
    EXPECT_TRUE(marked(used).empty());
}
