// The repair of a master table's group codes and their copy into the tables
// of systems that show some of its parts.

#include "dialogs/staff_groups.h"

#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace
{

// Entries given as (part, group word).
SystemStaffTable systemTableOf(const std::vector<std::pair<int, std::uint16_t>>& entries)
{
    // Value-initialisation sets m_nCount to 0, so the loop can use it as the write position and it
    // ends as the number of entries given.
    SystemStaffTable table{};
    for (const auto& [part, word] : entries) {
        StaffEntry& entry = table.m_aEntries[table.m_nCount++];
        entry.m_bPart = static_cast<std::uint8_t>(part);
        entry.m_wGroupBits = word;
    }
    return table;
}

// Builds a master table in which a staff's part number is its index: {0x030, 0x050} becomes part 0
// with 0x030 and part 1 with 0x050. The copy test names master staves by these numbers.
SystemStaffTable masterOf(const std::vector<std::uint16_t>& words)
{
    std::vector<std::pair<int, std::uint16_t>> entries;
    for (const std::uint16_t word : words)
        entries.emplace_back(static_cast<int>(entries.size()), word);
    return systemTableOf(entries);
}

std::vector<std::uint16_t> groupWordsOf(const SystemStaffTable& table)
{
    std::vector<std::uint16_t> words;
    for (int entry = 0; entry < table.m_nCount; ++entry)
        words.push_back(table.m_aEntries[entry].m_wGroupBits);
    return words;
}

} // namespace

// Each of the three lower hex digits of a word carries one kind of group: the lowest the barline
// group, the next the brace, the third the grand staff. Within a digit 1 means member, 2 first
// staff and 4 last staff, so 0x030 opens a brace, 0x050 ends one and 0x070 is a brace of a single
// staff.
TEST(StaffGroups, NormalizeRepairsTheMarksOfEachKind)
{
    struct Row {
        const char* name;
        std::vector<std::uint16_t> before;
        std::vector<std::uint16_t> after;
    };
    const Row rows[] = {
        {"a brace of members only gets its first mark, no last after the table",
         {0x010, 0x010, 0x010},
         {0x030, 0x010, 0x010}},
        {"a second first staff closes the brace above", {0x030, 0x030}, {0x070, 0x030}},
        {"an ungrouped staff closes the brace; a member below starts a new one",
         {0x030, 0x010, 0x000, 0x010},
         {0x030, 0x050, 0x000, 0x030}},
        {"a last mark outside a group starts one", {0x050, 0x000}, {0x070, 0x000}},
        {"a brace's first and last staff inside a grand staff start and end it",
         {0x130, 0x150},
         {0x330, 0x550}},
        {"a barline group is closed after the last staff", {0x001, 0x001}, {0x003, 0x005}},
        {"whole groups stay as they are", {0x333, 0x111, 0x555}, {0x333, 0x111, 0x555}},
        {"kept bits stay", {0x8000, 0x0008}, {0x8000, 0x0008}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SystemStaffTable table = masterOf(row.before);
        NormalizeStaffGroups(table);
        EXPECT_EQ(groupWordsOf(table), row.after);
    }
}

TEST(StaffGroups, BarlineCheckReportsTheLastRepairWithoutWriting)
{
    SystemStaffTable table = masterOf({0x001, 0x001, 0x000});
    // Staff 0 lacks its first mark and staff 1 its last one, yet the result is 2: the ungrouped
    // staff at index 2 is where the open group turns out to need closing.
    EXPECT_EQ(NormalizeBarlineGroups(table, false), 2);
    EXPECT_EQ(groupWordsOf(table), (std::vector<std::uint16_t>{0x001, 0x001, 0x000}));
    EXPECT_EQ(NormalizeBarlineGroups(table, true), 2);
    EXPECT_EQ(groupWordsOf(table), (std::vector<std::uint16_t>{0x003, 0x005, 0x000}));
    // A second run finds nothing to change and gives -1, so the repair is stable on its own
    // output.
    EXPECT_EQ(NormalizeBarlineGroups(table, true), -1);
}

// Groups reach the system's staves by part number, not by position. With parts 0 and 3 shown out
// of a brace of four, the second system entry takes the brace's end, 0x050, from part 3.
TEST(StaffGroups, CopyFoldsTheGroupsOfHiddenPartsIntoTheNextShownStaff)
{
    struct Row {
        const char* name;
        std::vector<std::uint16_t> master;
        std::vector<std::pair<int, std::uint16_t>> system;
        std::vector<std::uint16_t> after;
    };
    // The row with 0x777 and 0x8007 shows which bits the copy owns: the three group digits are
    // cleared and taken from the master, while bit 0x8000 belongs to the system's entry and stays.
    const Row rows[] = {
        {"every part shown", {0x333, 0x111, 0x555}, {{0, 0}, {1, 0}, {2, 0}}, {0x333, 0x111, 0x555}},
        {"the brace's inner parts hidden",
         {0x030, 0x010, 0x010, 0x050},
         {{0, 0}, {3, 0}},
         {0x030, 0x050}},
        {"the brace's last part hidden: the last staff shown ends it",
         {0x030, 0x010, 0x050},
         {{0, 0}, {1, 0}},
         {0x030, 0x050}},
        {"a group of one part not shown leaves no group", {0x070, 0x000}, {{1, 0}}, {0x000}},
        {"the system's own marks give way to the master's",
         {0x000, 0x000},
         {{0, 0x777}, {1, 0x8007}},
         {0x000, 0x8000}},
        {"a new group closes the one above",
         {0x003, 0x003},
         {{0, 0}, {1, 0}},
         {0x007, 0x007}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const SystemStaffTable master = masterOf(row.master);
        SystemStaffTable system = systemTableOf(row.system);
        CopyStaffGroupsToSystem(master, system);
        EXPECT_EQ(groupWordsOf(system), row.after);
    }
}

// The dialog's check stops at the first staff at fault and writes nothing;
// with repairs it gives the last one and leaves what NormalizeStaffGroups
// leaves (barline codes aside).
TEST(StaffGroups, ValidateFindsTheFirstFaultOrRepairsThemAll)
{
    // Staff 2 is a member below a closed brace and needs a first mark; staff 3 needs a last mark
    // because staff 4 is ungrouped; staff 5 has a last mark with no group open. The check alone
    // therefore gives 2 and the repair run 5.
    SystemStaffTable table = masterOf({0x030, 0x050, 0x010, 0x010, 0x000, 0x050});
    const std::vector<std::uint16_t> before = groupWordsOf(table);
    EXPECT_EQ(ValidateStaffGroups(table, false), 2);
    EXPECT_EQ(groupWordsOf(table), before);
    EXPECT_EQ(ValidateStaffGroups(table, true), 5);
    EXPECT_EQ(groupWordsOf(table), (std::vector<std::uint16_t>{0x030, 0x050, 0x030, 0x050, 0x000, 0x070}));
    EXPECT_EQ(ValidateStaffGroups(table, false), -1);
    SystemStaffTable sound = masterOf({0x330, 0x110, 0x550, 0x000});
    EXPECT_EQ(ValidateStaffGroups(sound, false), -1);
    // The grand staff digit has no first mark on either staff, while the brace opens at staff 0,
    // so the fault already lies at index 0.
    SystemStaffTable crossed = masterOf({0x130, 0x150, 0x000});
    EXPECT_EQ(ValidateStaffGroups(crossed, false), 0) << "a brace's first staff starts its grand staff";
}

TEST(StaffGroups, BarlinesFollowTheBracketsOrCompleteWhatIsOpen)
{
    struct Row {
        const char* name;
        void (*operation)(SystemStaffTable&);
        std::vector<std::uint16_t> before;
        std::vector<std::uint16_t> after;
    };
    // Deriving discards the barline digit and rebuilds it from the brackets; completing starts
    // from that digit. For 0x000, 0x003, 0x001 completing makes staff 0 a group of its own, 0x007,
    // because staff 1 opens a new one, and ends the second group at the last staff with 0x005.
    const Row rows[] = {
        {"ungrouped staves share one barline group", DeriveBarlineGroups,
         {0x000, 0x000, 0x000},
         {0x003, 0x001, 0x005}},
        {"a brace is a barline group of its own between ungrouped staves", DeriveBarlineGroups,
         {0x000, 0x030, 0x050, 0x000},
         {0x007, 0x033, 0x055, 0x007}},
        {"two braces one after the other are two groups", DeriveBarlineGroups,
         {0x030, 0x050, 0x030, 0x050},
         {0x033, 0x055, 0x033, 0x055}},
        {"old barline codes are replaced", DeriveBarlineGroups, {0x007, 0x007}, {0x003, 0x005}},
        {"staves with no code join one group", CompleteBarlineGroups, {0x000, 0x000}, {0x003, 0x005}},
        {"a first staff closes the group above it", CompleteBarlineGroups,
         {0x000, 0x003, 0x001},
         {0x007, 0x003, 0x005}},
        {"a staff below a closed group starts a new one", CompleteBarlineGroups,
         {0x007, 0x000},
         {0x007, 0x007}},
        {"marks without the member bit are left alone", CompleteBarlineGroups,
         {0x002, 0x004},
         {0x002, 0x004}},
    };
    for (const Row& row : rows) {
        SystemStaffTable table = masterOf(row.before);
        row.operation(table);
        EXPECT_EQ(groupWordsOf(table), row.after) << row.name;
    }
}
