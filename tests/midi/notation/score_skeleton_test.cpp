// The empty score a conversion fills: pages, systems and staves where the
// plan puts them, the staff tables, and the first page's narrower gaps.

#include "midi/notation/midi_to_vov_context.h"
#include "midi/notation/score/score_skeleton.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"

#include <gtest/gtest.h>

namespace
{

// Puts a layout plan into a conversion context by hand, has the skeleton builder fill an empty
// score from it, and reads the result back through the score's own selection calls. A test writes
// its plan as one row of numbers, and Build turns that into the context and the score. SystemRect
// and StaveRect then select a page, a system and a staff, and return the rectangle found there.
// The selection stays in the score afterwards, so the staff table checks need one of these calls
// before them.
struct Plan {
    int staves;
    int staffHeight;
    int staffGap;
    int systemGap;
    int systemsPerPage;
    int lastPageSystems;
    int pages;
};

class ScoreSkeletonTest : public ::testing::Test
{
protected:
    // Build dereferences GetScore(), so the score has to exist before any test body runs.
    ScoreSkeletonTest() { EXPECT_TRUE(m_doc.CreateScore()); }

    CScore& Build(const Plan& plan)
    {
        m_ctx.staffCount = plan.staves;
        m_ctx.staffHeight = plan.staffHeight;
        // An eighth of the staff height, rounded to nearest: 64 gives 68 >> 3 = 8, and 72 gives 76
        // >> 3 = 9.
        m_ctx.stepHeight = (plan.staffHeight + 4) >> 3;
        m_ctx.staffGap = plan.staffGap;
        m_ctx.systemGap = plan.systemGap;
        m_ctx.systemsPerPage = plan.systemsPerPage;
        m_ctx.lastPageSystems = plan.lastPageSystems;
        m_ctx.pageCount = plan.pages;
        // The document owns the score, so the returned reference is good for as long as the
        // fixture lives.
        CScore& score = *m_doc.GetScore();
        EXPECT_EQ(BuildScoreSkeleton(m_ctx, score), 1);
        return score;
    }

    SRect SystemRect(CScore& score, int page, int system)
    {
        SRect rect{};
        EXPECT_TRUE(score.SelectPage(0, page));
        // The system index counts within the selected page, so the page has to be selected first.
        EXPECT_TRUE(score.SelectSystem(0, system));
        score.GetSystemRect(0, rect);
        return rect;
    }

    SRect StaveRect(CScore& score, int page, int system, int stave)
    {
        SRect rect{};
        // Called for the selection it leaves behind; its rectangle is not used.
        SystemRect(score, page, system);
        EXPECT_TRUE(score.SelectStave(0, stave));
        score.GetStaveRect(0, rect);
        return rect;
    }

    MidiToVovContext m_ctx;
    CEMFDoc m_doc;
};

TEST(FirstPageSqueeze, SharesTheTwoHundredUnitsAmongTheGaps)
{
    struct Case {
        int systemsPerPage;
        int staves;
        int squeeze;
    };
    // The gaps number one less than the staves on the page, and the share is rounded up: 17 staves
    // have 16 gaps, and 200 / 16 = 12.5 gives 13. One staff or none has no gap, so the result is 0
    // and nothing is divided by zero.
    for (const Case c : {Case{1, 1, 0}, Case{1, 2, 200}, Case{2, 1, 200}, Case{17, 1, 13},
                         Case{3, 3, 25}, Case{0, 3, 0}})
        EXPECT_EQ(FirstPageSqueeze(c.systemsPerPage, c.staves), c.squeeze)
            << c.systemsPerPage << " x " << c.staves;
}

TEST_F(ScoreSkeletonTest, PagesSystemsAndStavesWhereThePlanPutsThem)
{
    // Two staves, three systems a page, two pages with one system on the last.
    CScore& score = Build({2, 64, 128, 192, 3, 1, 2});
    EXPECT_EQ(score.GetScorePartCount(), 1);
    score.SelectScorePart(0, 0);
    EXPECT_EQ(score.GetPageCount(0), 2);
    score.SelectPage(0, 0);
    EXPECT_EQ(score.GetSystemCount(0), 3);
    score.SelectPage(0, 1);
    EXPECT_EQ(score.GetSystemCount(0), 1);

    // First page: 6 staves give back (6 + 198) / 5 = 40 units a gap.
    const int d = 40;
    const SRect first = SystemRect(score, 0, 0);
    EXPECT_EQ(first.left, 100);
    EXPECT_EQ(first.right, 2450);
    EXPECT_EQ(first.top, 500);
    // 500 + 128 + 88 = 716. The next system starts 192 - 40 = 152 below that, at 868, so the gaps
    // between systems are narrowed as well as those between staves.
    EXPECT_EQ(first.bottom, 500 + 2 * 64 + (128 - d));
    EXPECT_EQ(StaveRect(score, 0, 0, 1).top, 500 + 64 + 128 - d);
    EXPECT_EQ(StaveRect(score, 0, 0, 1).bottom, 500 + 64 + 128 - d + 64);
    EXPECT_EQ(SystemRect(score, 0, 1).top, first.bottom + 192 - d);
    // A later page starts at 300 with the planned gaps.
    const SRect later = SystemRect(score, 1, 0);
    EXPECT_EQ(later.top, 300);
    EXPECT_EQ(later.bottom, 300 + 2 * 64 + 128);
    EXPECT_EQ(StaveRect(score, 1, 0, 1).top, 300 + 64 + 128);
}

TEST_F(ScoreSkeletonTest, StaffTablesGiveEveryStaffItsPart)
{
    CScore& score = Build({3, 64, 100, 150, 2, 2, 1});
    // Selects the second system, whose table is read next.
    SystemRect(score, 0, 1);
    const SystemStaffTable* table = score.GetStaffTable(0);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->m_nCount, 3);
    // The first staff has 4, the last 8, and the one between them both bits, 12. A system of one
    // staff has 0, as the last test shows.
    const std::uint16_t groups[] = {4, 12, 8};
    // The last staff carries the system gap. These are the planned gaps even on the first page:
    // the squeeze moves the rectangles but is not taken off the table.
    const std::int16_t gaps[] = {100, 100, 150};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(table->m_aEntries[k].m_bPart, k);
        EXPECT_EQ(table->m_aEntries[k].m_nGapBelow, gaps[k]);
        EXPECT_EQ(table->m_aEntries[k].m_wGroupBits, groups[k]);
        EXPECT_EQ(table->m_aEntries[k].m_abVoiceTemplates[0], k);
    }
    const SystemStaffTable* master = score.GetMasterStaffTable(0);
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(master->m_nCount, 3);
}

TEST_F(ScoreSkeletonTest, OneStaffOnOnePageHasNoGapToNarrow)
{
    CScore& score = Build({1, 72, 144, 216, 1, 1, 1});
    const SRect system = SystemRect(score, 0, 0);
    EXPECT_EQ(system.top, 500);
    // 500 + 72: with a single staff the system is exactly as high as the staff.
    EXPECT_EQ(system.bottom, 572);
    const SystemStaffTable* table = score.GetStaffTable(0);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->m_aEntries[0].m_wGroupBits, 0);
}

} // namespace
