/*
 * Checks the operations on the staff tables of a whole score: repairing group marks in a master
 * table, installing a new master table, and finding out whether other systems still use a part.
 * The score is built by the fixture, and cursors choose the score part or system to work on. In
 * TableAt, page -1 means the master table of a score part; other pages lead to the tables of
 * single systems.
 */
#include "store/part_names.h"
#include "table_fixture.h"
#include "vovdoc/score_staff_tables.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{

struct FixRow {
    const char* name;
    std::vector<int> before;
    std::vector<int> after;
};

TEST(FixMasterStaffGroups, RepairsBarlineEndsAndBracesTwoStaffGroups)
{
    // Each hex digit of the group bits holds one kind of group: 1 marks a member, 2 the first
    // staff and 4 the last, so 3 starts a group, 5 ends it and 7 is a group of one. In the third
    // case the second staff drops from 5 to 1, because the 1 below it carries the group on.
    const FixRow rows[] = {
        {"a barline group of two staves also becomes a brace", {0x3, 0x5}, {0x303, 0x505}},
        {"a group of three staves stays without a brace", {0x3, 0x1, 0x5}, {0x3, 0x1, 0x5}},
        {"an end mark inside a running group goes", {0x3, 0x5, 0x1, 0x5}, {0x3, 0x1, 0x1, 0x5}},
        {"an end mark above an ungrouped staff stays", {0x3, 0x5, 0x0}, {0x303, 0x505, 0x0}},
        {"groups of one staff stay as they are", {0x7, 0x7}, {0x7, 0x7}},
    };
    for (const FixRow& row : rows) {
        SystemStaffTable table{};
        for (const int groups : row.before)
            table.m_aEntries[table.m_nCount++].m_wGroupBits = static_cast<std::uint16_t>(groups);
        FixMasterStaffGroups(table);
        EXPECT_EQ(GroupsOf(table), row.after) << row.name;
    }
}

TEST(FixStaffGroups, WorksOnTheMasterTableOfCursorZerosScorePart)
{
    TestScore score({.scoreParts = 2});
    const SystemStaffTable master = MakeStaffTable({{.groups = 0x3}, {.part = 1, .groups = 0x5}});
    SetAllStaffTables(score, master, master);
    EXPECT_EQ(FixStaffGroups(score.context), 0) << "no score part selected";
    SelectScorePart(score.context, 0, 1);
    EXPECT_EQ(FixStaffGroups(score.context), 1);
    EXPECT_EQ(GroupsOf(TableAt(score, 1, -1, 0)), (std::vector<int>{0x303, 0x505}));
    EXPECT_EQ(GroupsOf(TableAt(score, 0, -1, 0)), (std::vector<int>{0x3, 0x5}));
    EXPECT_EQ(GroupsOf(TableAt(score, 1, 0, 0)), (std::vector<int>{0x3, 0x5})) << "a system";
}

TEST(SetMasterStaffTable, PartsShowTheTemplatesOfTheirFirstVoices)
{
    TestScore score;
    score.context->m_Templates.m_awHeader[0] = 10;
    SelectScorePart(score.context, 1, 0);
    // Part 1 starts with names of its own, so the check for template 9 below also shows that
    // installing the table replaces them.
    SetPartNames(score.context, 1, 1, "Own", "O");
    const SystemStaffTable table =
        MakeStaffTable({{.part = 0, .voices = 4}, {.part = 1, .voices = 9}});
    EXPECT_EQ(SetMasterStaffTable(score.context, table, 1), 1);
    const ScorePart& scorePart = *GetScoreCursor(score.context, 1)->m_pScorePart;
    EXPECT_EQ(scorePart.m_Master.m_nCount, 2);
    EXPECT_EQ(scorePart.m_aParts[0].m_nTemplate, 4);
    EXPECT_EQ(scorePart.m_aParts[1].m_nTemplate, 9);
    EXPECT_EQ(SetMasterStaffTable(score.context, table, 2), 0) << "cursor 2 has no score part";
}

TEST(IsPartUsedElsewhere, LooksAtEverySystemButTheOneSkipped)
{
    TestScore score({.pages = 2, .systems = 2, .staves = 2});
    const SystemStaffTable plain = MakeStaffTable({{.part = 0}, {.part = 1}});
    SetAllStaffTables(score, plain, plain);
    // System number 2 (page 1, system 0) alone shows part 3.
    TableAt(score, 0, 1, 0).m_aEntries[1].m_bPart = 3;
    // Cursor 3 is the work cursor of the search. Both cursors are set to places they would not
    // reach by chance, so the checks at the end can tell whether they were put back or left alone.
    ASSERT_TRUE(score.SelectStave(0, 0, 1, 1, 1));
    ASSERT_TRUE(score.SelectStave(3, 0, 0, 1, 0));

    // With two systems on a page, page 1, system 0 is number 2. Skipping system 0 still finds part
    // 3 there; skipping system 2 leaves no other user of it.
    EXPECT_EQ(IsPartUsedElsewhere(score.context, 3, 0), 1);
    EXPECT_EQ(IsPartUsedElsewhere(score.context, 3, 2), 0);
    EXPECT_EQ(IsPartUsedElsewhere(score.context, 1, 2), 1);
    EXPECT_EQ(GetSystemIndex(score.context, 3), 1) << "the work cursor is put back";
    EXPECT_EQ(GetPageIndex(score.context, 3), 0);
    EXPECT_EQ(GetStaveIndex(score.context, 0), 1) << "cursor 0 is not moved";
}

} // namespace
