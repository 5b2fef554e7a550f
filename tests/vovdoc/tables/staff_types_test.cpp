/*
 * Checks the table of staff types, in which each row holds a line count, a size and a third word,
 * and the operations that give staves a new type. Staves refer to types by row index, so a merge
 * must yield a map from the old indices to the new ones, and a full table must refuse new rows
 * without disturbing those in use. The later tests build on this: AssignStaffTypes handles one
 * staff table, and SetAllStaffSizes does the same for the master and system tables of a whole
 * score.
 */
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "table_fixture.h"
#include "vovdoc/staff_types.h"

#include <cstring>
#include <gtest/gtest.h>
#include <initializer_list>

namespace
{

// Takes rows as {lines, size, third word} in index order; a caller must pass no more than
// kMaxStaffTypes of them.
StaffTypeTable tableOf(std::initializer_list<StaffType> rows)
{
    StaffTypeTable table{};
    for (const StaffType& row : rows)
        table.m_aTypes[table.m_nCount++] = row;
    return table;
}

// All rows have five lines, with sizes from 40 for row 0 up to 190 for row 15, in steps of 10.
StaffTypeTable fullTable()
{
    StaffTypeTable table{};
    for (int i = 0; i < kMaxStaffTypes; ++i)
        table.m_aTypes[table.m_nCount++] = {5, static_cast<std::int16_t>(40 + 10 * i), 0};
    return table;
}

bool sameTable(const StaffTypeTable& a, const StaffTypeTable& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(StaffTypes, AppendAddsTheNewStaffRow)
{
    StaffTypeTable table = tableOf({{5, 100, 0}});
    EXPECT_EQ(StaffTypes::Append(table), 1);
    EXPECT_EQ(table.m_aTypes[1].m_nLineCount, 5);
    EXPECT_EQ(table.m_aTypes[1].m_nSize, 100);
    EXPECT_EQ(table.m_aTypes[1].m_nExtra, 25);
}

TEST(StaffTypes, NoSeventeenthTypeIsEverAppended)
{
    StaffTypeTable table = fullTable();
    const StaffTypeTable before = table;
    EXPECT_EQ(StaffTypes::Append(table), -1);
    // Size 70 exists in the table, but with five lines only, so a one-line staff would need a new
    // row and is refused.
    EXPECT_EQ(StaffTypes::FindOrAdd(table, 1, 70, 0), -1);
    EXPECT_TRUE(sameTable(table, before));
}

struct FindRow {
    const char* name;
    int lines, size, third;
    int expected;
};

TEST(StaffTypes, FindTreatsNegativeArgumentsAsAnyValue)
{
    const StaffTypeTable table = tableOf({{5, 100, 0}, {1, 100, 0}, {5, 80, 25}, {5, 80, 0}});
    // The first match wins: with any third word, {5, 80} gives row 2 although row 3 fits as well.
    // With any line count, the third word 0 rules out row 2 and gives row 3.
    const FindRow rows[] = {
        {"all three words", 5, 80, 0, 3}, {"any third word", 5, 80, -1, 2},
        {"any size", 1, -1, -1, 1},       {"any line count", -1, 80, 0, 3},
        {"everything", -1, -1, -1, 0},    {"no such row", 4, 100, 0, -1},
    };
    for (const FindRow& row : rows)
        EXPECT_EQ(StaffTypes::Find(table, row.lines, row.size, row.third), row.expected)
            << row.name;
}

TEST(StaffTypes, FindOrAddRefusesAnEmptyStaffWithoutAppending)
{
    StaffTypeTable table = tableOf({{5, 100, 0}});
    // A staff without size or without lines is refused before anything is added, so the count
    // stays at 1.
    EXPECT_EQ(StaffTypes::FindOrAdd(table, 5, 0, 0), -1);
    EXPECT_EQ(StaffTypes::FindOrAdd(table, 0, 100, 0), -1);
    EXPECT_EQ(table.m_nCount, 1);
    EXPECT_EQ(StaffTypes::FindOrAdd(table, 5, 100, 0), 0);
    EXPECT_EQ(StaffTypes::FindOrAdd(table, 1, 100, 0), 1);
    EXPECT_EQ(table.m_aTypes[1].m_nLineCount, 1);
}

TEST(StaffTypes, DiffersIgnoresTheThirdWord)
{
    const StaffTypeTable table = tableOf({{5, 100, 0}, {1, 80, 0}});
    // Rows are compared in order by line count and size, and a different number of rows counts as
    // a difference too.
    EXPECT_EQ(StaffTypes::Differs(table, tableOf({{5, 100, 25}, {1, 80, 7}})), 0);
    EXPECT_EQ(StaffTypes::Differs(table, tableOf({{5, 100, 0}, {1, 81, 0}})), 1);
    EXPECT_EQ(StaffTypes::Differs(table, tableOf({{5, 100, 0}})), 1);
}

TEST(StaffTypes, FindClosestPrefersTheFirstOfEquallyNearRows)
{
    const StaffTypeTable table = tableOf({{1, 100, 0}, {5, 80, 0}, {5, 120, 0}, {5, 100, 0}});
    EXPECT_EQ(StaffTypes::FindClosest(table, 100, 5), 3);
    // Only rows with the wanted line count compete, so the one-line row 0 is out. Sizes 120 and
    // 100 are both 10 away from 110, and the lower index, row 2, is taken.
    EXPECT_EQ(StaffTypes::FindClosest(table, 110, 5), 2) << "120 and 100 are equally near";
    EXPECT_EQ(StaffTypes::FindClosest(table, 85, 5), 1);
    EXPECT_EQ(StaffTypes::FindClosest(table, 100, 4), -1);
}

TEST(MergeStaffTypes, MapsEqualRowsAndAppendsNewOnes)
{
    StaffTypeTable own = tableOf({{5, 100, 0}});
    const StaffTypeTable other = tableOf({{1, 100, 0}, {5, 100, 25}, {5, 70, 0}});
    int map[kMaxStaffTypes];
    // The result counts the rows that found no place, here none. New rows are appended in the
    // order of the other table: {1, 100} becomes row 1 and {5, 70} row 2.
    EXPECT_EQ(MergeStaffTypes(own, other, map, nullptr), 0);
    EXPECT_EQ(map[0], 1);
    EXPECT_EQ(map[1], 0) << "the third word does not keep rows apart";
    EXPECT_EQ(map[2], 2);
    // Map entries beyond the rows of the other table are set to -1, so the whole array is defined
    // after the call.
    EXPECT_EQ(map[3], -1);
    EXPECT_EQ(own.m_nCount, 3);
}

TEST(MergeStaffTypes, AFullTableMapsByNearestSizeWithinAQuarterOfTheLargest)
{
    // Sizes 40 .. 190: the largest is 190, so rows nearer than 47 are taken.
    StaffTypeTable own = fullTable();
    // This leaves a single one-line row, so the one-line sizes 140 and 150 below can only be
    // measured against 100.
    own.m_aTypes[15] = {1, 100, 0};
    const StaffTypeTable other = tableOf({{5, 63, 0}, {1, 140, 0}, {1, 150, 0}, {4, 100, 0}});
    StaffTypeTable unplaced{};
    int map[kMaxStaffTypes];
    EXPECT_EQ(MergeStaffTypes(own, other, map, &unplaced), 2);
    EXPECT_EQ(map[0], 2) << "60 is nearest to 63";
    EXPECT_EQ(map[1], 15) << "140 differs from 100 by 40, less than 47";
    EXPECT_EQ(map[2], -1) << "150 differs by 50";
    EXPECT_EQ(map[3], -1) << "no row has four lines";
    EXPECT_EQ(own.m_nCount, kMaxStaffTypes);
    // The two rows mapped to -1 are also collected here in their original order, and their number
    // equals the result.
    ASSERT_EQ(unplaced.m_nCount, 2);
    EXPECT_EQ(unplaced.m_aTypes[0].m_nSize, 150);
    EXPECT_EQ(unplaced.m_aTypes[1].m_nLineCount, 4);
}

SystemStaffTable threeStaves()
{
    SystemStaffTable table{};
    table.m_nDefined = 1;
    table.m_nCount = 3;
    table.m_aEntries[0].m_bStaffType = 0; // {5, 100, 0}: plain
    table.m_aEntries[1].m_bStaffType = 1; // {1, 100, 0}: percussion
    table.m_aEntries[2].m_bStaffType = 2; // {5, 100, 25}: not plain
    return table;
}

TEST(AssignStaffTypes, PlainStavesTakeTheGivenTypeOthersOneOfTheNewSize)
{
    StaffTypeTable types = tableOf({{5, 100, 0}, {1, 100, 0}, {5, 100, 25}, {5, 90, 0}});
    SystemStaffTable table = threeStaves();
    // Staff 0 takes type 3 as given. The other two keep their line count and third word and only
    // change size: {1, 90, 0} and {5, 90, 25} are not in the table yet, so they are appended as
    // rows 4 and 5. The last two arguments are the gap between staves and the gap below the last
    // one.
    AssignStaffTypes(types, table, 3, 90, 200, 300);
    EXPECT_EQ(table.m_aEntries[0].m_bStaffType, 3);
    EXPECT_EQ(table.m_aEntries[1].m_bStaffType, 4);
    EXPECT_EQ(table.m_aEntries[2].m_bStaffType, 5);
    EXPECT_EQ(types.m_aTypes[4].m_nLineCount, 1);
    EXPECT_EQ(types.m_aTypes[4].m_nSize, 90);
    EXPECT_EQ(types.m_aTypes[5].m_nExtra, 25);
    EXPECT_EQ(table.m_aEntries[0].m_nGapBelow, 200);
    EXPECT_EQ(table.m_aEntries[1].m_nGapBelow, 200);
    EXPECT_EQ(table.m_aEntries[2].m_nGapBelow, 300);
}

TEST(AssignStaffTypes, AStaffKeepsItsTypeWhenNoNewOneCanBeHad)
{
    StaffTypeTable types = fullTable();
    // The percussion staff would need {1, 90, 0}, which the full table neither holds nor can take
    // in.
    types.m_aTypes[1] = {1, 100, 0};
    SystemStaffTable table = threeStaves();
    AssignStaffTypes(types, table, 0, 90, 200, 300);
    EXPECT_EQ(table.m_aEntries[1].m_bStaffType, 1);
}

TEST(SetAllStaffSizes, EveryTableOfEveryScorePartGetsSmallStaves)
{
    TestScore score({.scoreParts = 2, .pages = 2, .systems = 2, .staves = 1});
    ScoreContext* context = score.context;
    context->m_StaffTypes = tableOf({{5, 100, 0}, {1, 100, 0}});
    const SystemStaffTable plain = MakeStaffTable({{.part = 0}, {.part = 1}});
    SetAllStaffTables(score, plain, plain);
    // One percussion staff in the last score part, on the last page, shows that the change reaches
    // single system tables and does not turn every staff into the plain type.
    TableAt(score, 1, 1, 0).m_aEntries[1].m_bStaffType = 1;
    // Cursor 0 stands away from the start, so the checks after the call can tell that its position
    // was restored.
    ASSERT_TRUE(score.SelectStave(0, 1, 0, 1, 0));

    EXPECT_EQ(SetAllStaffSizes(context), 1);

    EXPECT_EQ(GetScorePartIndex(context, 0), 1) << "cursor 0 stands where it stood";
    EXPECT_EQ(GetSystemIndex(context, 0), 1);
    EXPECT_EQ(GetStaveIndex(context, 0), 0);
    // Two rows are added to the two already there: the plain small type as row 2, and its one-line
    // counterpart as row 3 for the percussion staff.
    ASSERT_EQ(context->m_StaffTypes.m_nCount, 4);
    EXPECT_EQ(context->m_StaffTypes.m_aTypes[2].m_nSize, 90);
    EXPECT_EQ(context->m_StaffTypes.m_aTypes[3].m_nLineCount, 1);
    EXPECT_EQ(context->m_StaffTypes.m_aTypes[3].m_nSize, 90);
    for (int s = 0; s < 2; ++s) {
        // Page -1 is the master table, so the loop covers it along with both pages.
        for (int p = -1; p < 2; ++p) {
            for (int y = 0; y < 2; ++y) {
                const SystemStaffTable& table = TableAt(score, s, p, y);
                EXPECT_EQ(table.m_aEntries[0].m_bStaffType, 2) << s << p << y;
                EXPECT_EQ(table.m_aEntries[0].m_nGapBelow, 200) << s << p << y;
                EXPECT_EQ(table.m_aEntries[1].m_nGapBelow, 300) << s << p << y;
            }
        }
    }
    EXPECT_EQ(TableAt(score, 1, 1, 0).m_aEntries[1].m_bStaffType, 3) << "the percussion staff";
}

TEST(SetAllStaffSizes, AFullTypeTableWithoutTheSmallTypeChangesNothing)
{
    TestScore score;
    StaffTypeTable full{};
    // The sizes run from 100 to 115, so the small type of size 90 is missing and cannot be
    // appended. The call then has to give up as a whole: it returns 0, and even the gap of 123
    // stays.
    for (int i = 0; i < kMaxStaffTypes; ++i)
        full.m_aTypes[full.m_nCount++] = {5, static_cast<std::int16_t>(100 + i), 0};
    score.context->m_StaffTypes = full;
    const SystemStaffTable plain = MakeStaffTable({{.gap = 123}});
    SetAllStaffTables(score, plain, plain);
    EXPECT_EQ(SetAllStaffSizes(score.context), 0);
    EXPECT_TRUE(sameTable(score.context->m_StaffTypes, full));
    EXPECT_EQ(TableAt(score, 0, 0, 0).m_aEntries[0].m_nGapBelow, 123);
}

} // namespace
