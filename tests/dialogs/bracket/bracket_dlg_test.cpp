/*
 * Checks how CBracketDlg writes staff groups into the group bits of a SystemStaffTable, and how it
 * reads the bracketing to show back from them. The helpers turn a list of words into a table and
 * back, so each case compares plain numbers. The dialog object works on the table it is given, and
 * the tests read the results from that same table.
 */
#include "dialogs/bracket_dlg.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{

// m_nCount serves as the next free index and ends as the number of staves. The list must fit the
// table's fixed array, as nothing here checks its length.
SystemStaffTable tableOf(const std::vector<std::uint16_t>& words)
{
    SystemStaffTable table{};
    for (const std::uint16_t word : words)
        table.m_aEntries[table.m_nCount++].m_wGroupBits = word;
    return table;
}

std::vector<std::uint16_t> wordsOf(const SystemStaffTable& table)
{
    std::vector<std::uint16_t> words;
    for (int entry = 0; entry < table.m_nCount; ++entry)
        words.push_back(table.m_aEntries[entry].m_wGroupBits);
    return words;
}

} // namespace

// Each kind fills only its own field, in list order; clearing removes all
// three fields; the kept bits (0xF888) never change.
TEST(BracketDlg, SetGroupTypeFillsOneFieldAndKeepsTheRest)
{
    struct Row {
        const char* name;
        std::vector<std::uint16_t> before;
        std::vector<int> selection; // empty: every staff
        int type;
        bool set;
        std::vector<std::uint16_t> after;
        int listed;
    };
    // Each kind owns one hex digit: grand staff 0x0700, brace 0x0070, barline 0x0007. Within a
    // digit the first staff gets 3, a middle one 1, the last 5 and a lone one 7. So 0xF883 as the
    // first of a grand staff becomes 0xFB83: the kept 8 joins the 3 to make B. In the row with a
    // gap, the skipped staff stays 0 and the group still runs from the first to the last selected
    // staff.
    const Row rows[] = {
        {"one staff: a grand staff of one", {0x0000}, {}, kGroupGrandStaff, true, {0x0700}, 1},
        {"one staff: a brace of one", {0x0000}, {}, kGroupBrace, true, {0x0070}, 1},
        {"one staff: a barline group of one", {0x0000}, {}, kGroupBarline, true, {0x0007}, 1},
        {"four staves: first, middle, middle, last",
         {0, 0, 0, 0}, {}, kGroupBrace, true, {0x30, 0x10, 0x10, 0x50}, 4},
        {"other fields and kept bits stay",
         {0xF883, 0x0005}, {}, kGroupGrandStaff, true, {0xFB83, 0x0505}, 2},
        {"clear removes all three fields only",
         {0xF777, 0x0888}, {}, kGroupClear, true, {0xF000, 0x0888}, 2},
        {"without set the field is cleared",
         {0x0333, 0x0555}, {}, kGroupBrace, false, {0x0303, 0x0505}, 2},
        {"a selection with a gap", {0, 0, 0}, {0, 2}, kGroupGrandStaff, true, {0x300, 0, 0x500}, 2},
        {"no selection: nothing", {0x0000}, {99}, kGroupBrace, true, {0x0000}, 0},
        {"an unknown kind changes nothing", {0x0000}, {}, 32, true, {0x0000}, 0},
    };
    for (const Row& row : rows) {
        SystemStaffTable table = tableOf(row.before);
        CBracketDlg brackets(table);
        // An empty selection stands for all staves here, so the "no selection" row names staff 99,
        // which the table does not have.
        const bool selectedOnly = !row.selection.empty();
        brackets.SetSelection(row.selection);
        EXPECT_EQ(brackets.SetGroupType(row.type, selectedOnly, row.set), row.listed) << row.name;
        EXPECT_EQ(wordsOf(table), row.after) << row.name;
    }
}

// Without a list (as the menu and new scores use it), a selected-only call
// finds nothing to group.
TEST(BracketDlg, WithoutAListOnlyAllStavesAreListed)
{
    SystemStaffTable table = tableOf({0, 0});
    // SetSelection is left out on purpose, since the case is about a call without one.
    CBracketDlg brackets(table);
    EXPECT_EQ(brackets.SetGroupType(kGroupBrace, true, true), 0);
    EXPECT_EQ(wordsOf(table), (std::vector<std::uint16_t>{0, 0}));
}

TEST(BracketDlg, TheBracketingShownComesFromTheFirstStaff)
{
    struct Row {
        const char* name;
        SystemStaffTable table;
        int bracketing;
    };
    // A grand staff wins over a brace, as 0x0730 holds both. Any mark in the digit is enough, even
    // the 4 of 0x0400 alone. In "barline groups only" the second staff has a brace, but the first
    // has none, so none is shown.
    const Row rows[] = {
        {"grand staff over brace", tableOf({0x0730, 0}), ID_BRACKETING_GRAND_STAFF},
        {"a lone last mark counts", tableOf({0x0400}), ID_BRACKETING_GRAND_STAFF},
        {"brace", tableOf({0x0037, 0}), ID_BRACKETING_BRACE},
        {"barline groups only", tableOf({0x0007, 0x0070}), ID_BRACKETING_NONE},
        {"no staves", SystemStaffTable{}, ID_BRACKETING_NONE},
    };
    for (const Row& row : rows)
        EXPECT_EQ(CBracketDlg::BracketingOf(row.table), row.bracketing) << row.name;
}
