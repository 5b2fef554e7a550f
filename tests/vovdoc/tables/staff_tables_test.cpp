/*
 * Checks the editing of staff tables at two levels. StaffTable works on the entries of one table
 * and keeps group marks, gaps and stave slots consistent, while PartTable and RemoveMasterEntry
 * change the master table together with the part entries and MIDI rows that run parallel to it.
 * Inserting or removing must shift all three by the same amount, or a part would end up with
 * another part's name or channel. Calls return the index they worked on, or -1 when they refuse.
 */
#include "store/part_midi.h"
#include "table_fixture.h"
#include "vovdoc/staff_tables.h"

#include <cstring>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace
{

// Bit sets used below, one group kind each: bracket 0x30 first, 0x10 inside,
// 0x50 last, 0x70 alone; the same shifted for barline (0x3, 0x1, 0x5, 0x7)
// and brace groups.
constexpr int kBracketFirst = 0x30, kBracketInside = 0x10, kBracketLast = 0x50;

std::vector<int> slotsOf(const SystemStaffTable& table)
{
    std::vector<int> slots;
    for (int i = 0; i < table.m_nCount; ++i)
        slots.push_back(table.m_aEntries[i].m_bStaveSlot);
    return slots;
}

std::vector<int> partsOf(const SystemStaffTable& table)
{
    std::vector<int> parts;
    for (int i = 0; i < table.m_nCount; ++i)
        parts.push_back(table.m_aEntries[i].m_bPart);
    return parts;
}

// Only the count is set, which is enough for the calls that must refuse; the entries stay zero.
SystemStaffTable fullStaffTable()
{
    SystemStaffTable table{};
    table.m_nCount = kMaxStaves;
    return table;
}

// Compares the unused entries and the header fields as well, so a refused call that wrote anywhere
// in the table is noticed.
bool sameBytes(const SystemStaffTable& a, const SystemStaffTable& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(StaffTableAppend, TheFirstEntryIsFreshWhateverTheKeepGapFlag)
{
    for (const bool keepGap : {false, true}) {
        SystemStaffTable table{};
        // The count is 0, but the slot holds leftovers, as after a removal. The append must reset
        // every field checked below instead of copying what it finds there.
        table.m_aEntries[0] = {9, 9, 9, 9, {9, 9, 9, 9}, 9, 0x777};
        EXPECT_EQ(StaffTable::AppendEntry(table, 4, keepGap), 0);
        const StaffEntry& entry = table.m_aEntries[0];
        EXPECT_EQ(entry.m_nGapBelow, 100);
        EXPECT_EQ(entry.m_wGroupBits, 0);
        EXPECT_EQ(entry.m_bStaveSlot, 4);
        EXPECT_EQ(entry.m_bStaffType, 0);
        EXPECT_EQ(entry.m_abVoiceTemplates[3], 0);
    }
}

TEST(StaffTableAppend, ANewStaffContinuesTheGroupsOfTheOneAboveIt)
{
    // The last staff has 5 in the barline digit, the end of a group, and 7 in the bracket digit, a
    // group of its own. Appending moves both ends down: the old last staff turns from 0x75 into
    // 0x31, and the new one gets 0x55.
    SystemStaffTable table = MakeStaffTable(
        {{.part = 0, .groups = 0x3, .gap = 150}, {.part = 1, .groups = 0x75, .gap = 400}});
    EXPECT_EQ(StaffTable::AppendEntry(table, 7, true), 2);
    EXPECT_EQ(GroupsOf(table), (std::vector<int>{0x3, 0x31, 0x55}));
    EXPECT_EQ(table.m_aEntries[2].m_bPart, 1) << "a copy of the last entry";
    EXPECT_EQ(table.m_aEntries[2].m_bStaveSlot, 7);
    // The last entry's gap is the space below the whole system. It moves on to the new last staff,
    // and the old last staff, now an inner one, takes the 150 of the staff above it.
    EXPECT_EQ(table.m_aEntries[1].m_nGapBelow, 150) << "keep gap: the gap of the entry above";
    EXPECT_EQ(table.m_aEntries[2].m_nGapBelow, 400) << "the gap below the system stays last";
}

TEST(StaffTableAppend, WithoutKeepGapTheOldLastKeepsItsGap)
{
    SystemStaffTable table = MakeStaffTable({{.gap = 150}, {.gap = 400}});
    // Here the old last staff keeps 400, although it is now an inner staff of the system.
    StaffTable::AppendEntry(table, 2, false);
    EXPECT_EQ(table.m_aEntries[1].m_nGapBelow, 400);
}

TEST(StaffTableAppend, AFullTableRefuses)
{
    SystemStaffTable table = fullStaffTable();
    const SystemStaffTable before = table;
    EXPECT_EQ(StaffTable::AppendEntry(table, 0, true), -1);
    EXPECT_EQ(StaffTable::InsertNewEntry(table, 3, 0), -1);
    EXPECT_EQ(StaffTable::InsertEntry(table, 3, before, 0), -1);
    EXPECT_TRUE(sameBytes(table, before));
}

TEST(StaffTableInsertNew, AStaffInsertedInsideABracketJoinsIt)
{
    // At the place of the bracket's last staff, between its first and last.
    SystemStaffTable table = MakeStaffTable({{.part = 0, .groups = kBracketFirst, .gap = 120},
                                             {.part = 2, .groups = kBracketLast, .gap = 300}});
    // The new staff goes to index 1 with slot 9. It takes part and gap from the staff above, and
    // in the bracket digit it becomes a plain member (1), since the first and last staves keep
    // their marks.
    EXPECT_EQ(StaffTable::InsertNewEntry(table, 1, 9), 1);
    EXPECT_EQ(GroupsOf(table), (std::vector<int>{kBracketFirst, kBracketInside, kBracketLast}));
    EXPECT_EQ(table.m_aEntries[1].m_bStaveSlot, 9);
    EXPECT_EQ(table.m_aEntries[1].m_bPart, 0) << "the part of the staff above";
    EXPECT_EQ(table.m_aEntries[1].m_nGapBelow, 120) << "the gap of the staff above";
    EXPECT_EQ(table.m_aEntries[2].m_bPart, 2) << "the last staff moved down";
}

struct InsertGroupRow {
    const char* name;
    std::vector<int> before;
    int where;
    std::vector<int> after;
};

TEST(StaffTableInsertNew, GroupsStayWholeAroundTheNewStaff)
{
    // In each case the new staff joins the groups of the staff it pushes down, and the first and
    // last marks are then set to fit. Inserted above a lone 0x7, it becomes the start 0x3 and the
    // old staff the end 0x5. Above the ungrouped 0x00 it stays ungrouped, so the group above still
    // ends with 0x50.
    const InsertGroupRow rows[] = {
        {"above the first staff of a group: the new staff starts it",
         {0x30, 0x50},
         0,
         {0x30, 0x10, 0x50}},
        {"above a staff alone in its group: they form a group of two", {0x7}, 0, {0x3, 0x5}},
        {"between two barline groups: copied from a member, it joins both",
         {0x7, 0x7},
         1,
         {0x3, 0x1, 0x5}},
        {"below the end of a group, above an ungrouped staff: the group keeps its end",
         {0x30, 0x50, 0x00},
         2,
         {0x30, 0x50, 0x00, 0x00}},
        {"above the start of a group, below an ungrouped staff: the new staff starts it",
         {0x00, 0x30, 0x50},
         1,
         {0x00, 0x30, 0x10, 0x50}},
        {"groups of each kind at once", {0x333, 0x555}, 1, {0x333, 0x111, 0x555}},
    };
    for (const InsertGroupRow& row : rows) {
        SystemStaffTable table{};
        for (const int groups : row.before)
            table.m_aEntries[table.m_nCount++].m_wGroupBits = static_cast<std::uint16_t>(groups);
        StaffTable::InsertNewEntry(table, row.where, 0);
        EXPECT_EQ(GroupsOf(table), row.after) << row.name;
    }
}

TEST(StaffTableInsertNew, AtTheEndItAppendsKeepingTheGapBelowTheSystem)
{
    SystemStaffTable table = MakeStaffTable({{.gap = 150}, {.gap = 400}});
    // An index beyond the count is taken as the end, so 5 in a table of two gives entry 2. The
    // gaps then move as in an append that keeps the gap: 150 for the old last staff, 400 for the
    // new one.
    EXPECT_EQ(StaffTable::InsertNewEntry(table, 5, 2), 2);
    EXPECT_EQ(table.m_aEntries[1].m_nGapBelow, 150);
    EXPECT_EQ(table.m_aEntries[2].m_nGapBelow, 400);
}

TEST(StaffTableInsertEntry, CopiesAnotherTablesEntryUnchanged)
{
    SystemStaffTable table = MakeStaffTable({{.part = 0}, {.part = 1}});
    const SystemStaffTable other = MakeStaffTable({{.part = 5, .groups = 0x7, .gap = 333}});
    EXPECT_EQ(StaffTable::InsertEntry(table, 1, other, 0), 1);
    // Unlike InsertNewEntry, this neither takes a slot argument nor fits the groups or gap to the
    // neighbours; slot, 0x7 and 333 arrive as they were in the other table.
    EXPECT_EQ(std::memcmp(&table.m_aEntries[1], &other.m_aEntries[0], sizeof(StaffEntry)), 0);
    EXPECT_EQ(partsOf(table), (std::vector<int>{0, 5, 1}));
    EXPECT_EQ(StaffTable::InsertEntry(table, 99, other, 0), 3) << "beyond the count: appended";
    // The other table has one entry, so source index 1 is out of range and nothing is inserted.
    EXPECT_EQ(StaffTable::InsertEntry(table, 0, other, 1), -1) << "no such entry";
}

TEST(StaffTableRemove, RemovingTheFirstOfThreeRenumbersTheSlots)
{
    SystemStaffTable table = MakeStaffTable({{.part = 0}, {.part = 1}, {.part = 2}});
    // The entries below move up and the slots are numbered afresh from 0, so parts 1 and 2 now
    // stand in slots 0 and 1. With two entries left, index 2 is out of range in the last check.
    EXPECT_EQ(StaffTable::RemoveEntry(table, 0), 0);
    EXPECT_EQ(slotsOf(table), (std::vector<int>{0, 1}));
    EXPECT_EQ(partsOf(table), (std::vector<int>{1, 2}));
    EXPECT_EQ(StaffTable::RemoveEntry(table, 2), -1);
}

TEST(StaffTableParts, RenumberAndShiftMakeRoomForAPart)
{
    SystemStaffTable table = MakeStaffTable({{.part = 0}, {.part = 2}, {.part = 3}});
    // Growing includes the named part itself: parts 2 and 3 become 3 and 4, which leaves number 2
    // free for a new part.
    StaffTable::RenumberParts(table, 2, true);
    EXPECT_EQ(partsOf(table), (std::vector<int>{0, 3, 4}));
    StaffTable::RenumberParts(table, 3, false);
    EXPECT_EQ(partsOf(table), (std::vector<int>{0, 3, 3})) << "only parts above 3 shrink";
    // Only parts strictly above the given number grow here, so part 0 stays and both 3s become 4.
    StaffTable::ShiftPartsAbove(table, 0);
    EXPECT_EQ(partsOf(table), (std::vector<int>{0, 4, 4}));
}

TEST(StaffTableHeight, SumsGapsAndStaffSizes)
{
    StaffTypeTable types{};
    types.m_nCount = 2;
    types.m_aTypes[0] = {5, 100, 0};
    types.m_aTypes[1] = {1, 40, 0};
    SystemStaffTable table = MakeStaffTable({{.gap = 150}, {.gap = 300}});
    table.m_aEntries[1].m_bStaffType = 1;
    // Each staff adds the size of its type and then its gap, here 590 in all. With the flag set,
    // the last gap is left out, because it lies below the system, giving 290.
    EXPECT_EQ(StaffTable::GetHeight(table, &types, false), 100 + 150 + 40 + 300);
    EXPECT_EQ(StaffTable::GetHeight(table, &types, true), 100 + 150 + 40);
    EXPECT_EQ(StaffTable::GetHeight(table, nullptr, false), 0);
}

// A part table of `count` parts whose MIDI rows are told apart by channel.
PartTableBlock numberedParts(int count)
{
    PartTableBlock block{};
    for (int n = 0; n < count; ++n) {
        StaffEntry& entry = block.m_Master.m_aEntries[n];
        entry.m_bPart = static_cast<std::uint8_t>(n);
        entry.m_bStaveSlot = static_cast<std::uint8_t>(n);
        entry.m_nGapBelow = 100;
        block.m_aParts[n].m_nTemplate = -1;
        // The letter tells part entries apart as the channel does for MIDI rows: part 0 is 'A' on
        // channel 0, part 1 is 'B' on channel 1.
        block.m_aParts[n].m_szName[0] = static_cast<char>('A' + n);
        // Every voice of a row gets the same channel, so checking any one of them shows which part
        // the row came from.
        for (VoiceMidi& voice : block.m_aMidi[n]) {
            voice = DefaultVoiceMidi();
            voice.m_bPort = 0;
            voice.m_bChannel = static_cast<std::uint8_t>(n);
            voice.m_bInUse = 1;
        }
    }
    block.m_Master.m_nCount = static_cast<std::int16_t>(count);
    return block;
}

TEST(RemoveMasterEntry, ThePartsBelowKeepTheirOwnMidiRows)
{
    PartTableBlock block = numberedParts(3);
    // Removing B moves C from index 2 to 1 in the staff entries, the part entries and the MIDI
    // rows alike. The row left over at index 2 goes back to channel 255 and not in use, so no
    // stale channel remains there.
    EXPECT_EQ(StaffTable::RemoveMasterEntry(PartTableOf(block), 1), 1);
    ASSERT_EQ(block.m_Master.m_nCount, 2);
    EXPECT_EQ(block.m_aParts[1].m_szName[0], 'C');
    EXPECT_EQ(block.m_aMidi[1][0].m_bChannel, 2) << "part C still plays on its own channel";
    EXPECT_EQ(block.m_aMidi[1][3].m_bChannel, 2);
    EXPECT_EQ(block.m_aMidi[2][0].m_bChannel, 255) << "the freed row is unassigned";
    EXPECT_EQ(block.m_aMidi[2][0].m_bInUse, 0);
    EXPECT_EQ(StaffTable::RemoveMasterEntry(PartTableOf(block), 2), -1);
}

TEST(PartTableAppend, ADifferentTemplateByteNamesTheFirstTemplateOfThatKind)
{
    // Of the four templates, 0 and 1 are of kind 0 and 2 and 3 of kind 1. The first match for kind
    // 1 is therefore 2, and all voices of the new staff get it.
    InstrumentTemplateTable templates{};
    templates.m_awHeader[0] = 4;
    templates.m_aEntries[2].m_bTemplate = 1;
    templates.m_aEntries[3].m_bTemplate = 1;
    PartTableBlock block = numberedParts(2);
    block.m_Master.m_aEntries[0].m_nGapBelow = 130;
    block.m_Master.m_aEntries[1].m_nGapBelow = 260;
    block.m_Master.m_aEntries[1].m_wGroupBits = 0x7;

    // The last staff is of kind 0, so asking for kind 1 forces a search for a template instead of
    // keeping the copied ones. Groups and gaps follow the rules of a plain append: 0x7 splits into
    // 0x3 and 0x5, and the old last staff takes the gap 130 from above.
    EXPECT_EQ(PartTable::AppendEntry(PartTableOf(block), nullptr, -1, 1, &templates, 5), 2);
    const StaffEntry& added = block.m_Master.m_aEntries[2];
    EXPECT_EQ(added.m_bTemplate, 1);
    EXPECT_EQ(added.m_abVoiceTemplates[0], 2);
    EXPECT_EQ(added.m_abVoiceTemplates[3], 2);
    EXPECT_EQ(added.m_bStaveSlot, 5);
    EXPECT_EQ(added.m_wGroupBits, 0x5);
    EXPECT_EQ(block.m_Master.m_aEntries[1].m_wGroupBits, 0x3);
    EXPECT_EQ(block.m_Master.m_aEntries[1].m_nGapBelow, 130);
    EXPECT_EQ(block.m_aParts[2].m_szName[0], 'B') << "a copy of the last part entry";

    // Now all four templates are of kind 0, while the staff just added is of kind 1. Asking for
    // kind 0 again differs from the last staff and finds template 0; asking for kind 1 after that
    // finds nothing and stores 4, one past the last template.
    templates.m_aEntries[2].m_bTemplate = 0;
    templates.m_aEntries[3].m_bTemplate = 0;
    EXPECT_EQ(PartTable::AppendEntry(PartTableOf(block), nullptr, -1, 0, &templates, 6), 3);
    EXPECT_EQ(block.m_Master.m_aEntries[3].m_abVoiceTemplates[0], 0) << "template 0 is of kind 0";
    EXPECT_EQ(PartTable::AppendEntry(PartTableOf(block), nullptr, -1, 1, &templates, 7), 4);
    EXPECT_EQ(block.m_Master.m_aEntries[4].m_abVoiceTemplates[0], 4) << "none: the count";
}

TEST(PartTableInsert, ACopyOfTheNeighbourTakesItsPartEntryAndMidiRow)
{
    PartTableBlock block = numberedParts(3);
    block.m_Master.m_aEntries[0].m_wGroupBits = 0x3;
    block.m_Master.m_aEntries[1].m_wGroupBits = 0x1;
    block.m_Master.m_aEntries[2].m_wGroupBits = 0x5;

    // A new part above part 1, copied from it: after the move it is entry 2.
    EXPECT_EQ(PartTable::InsertEntry(PartTableOf(block), nullptr, -1, 1, 8, nullptr, 1, 0), 1);
    ASSERT_EQ(block.m_Master.m_nCount, 4);
    EXPECT_EQ(block.m_aParts[1].m_szName[0], 'B');
    EXPECT_EQ(block.m_aParts[2].m_szName[0], 'B');
    EXPECT_EQ(block.m_aParts[3].m_szName[0], 'C');
    EXPECT_EQ(block.m_aMidi[1][0].m_bChannel, 1);
    EXPECT_EQ(block.m_aMidi[3][0].m_bChannel, 2);
    EXPECT_EQ(block.m_Master.m_aEntries[1].m_bStaveSlot, 8);
    EXPECT_EQ(GroupsOf(block.m_Master), (std::vector<int>{0x3, 0x1, 0x1, 0x5}));

    // A new part below part 0, copied from it: offset -1.
    EXPECT_EQ(PartTable::InsertEntry(PartTableOf(block), nullptr, -1, 1, 9, nullptr, -1, 0), 1);
    EXPECT_EQ(block.m_aParts[1].m_szName[0], 'A');
    EXPECT_EQ(block.m_aMidi[1][0].m_bChannel, 0);

    // Inserting at 0 with offset -1 would copy from index -1, so the call refuses.
    EXPECT_EQ(PartTable::InsertEntry(PartTableOf(block), nullptr, -1, 0, 0, nullptr, -1, 0), -1)
        << "the source lies above the table";
}

TEST(PartTableInsertCopy, TakesTheThreeRowsOfAnotherTable)
{
    PartTableBlock block = numberedParts(2);
    PartTableBlock other = numberedParts(4);
    // Part 3 of the other table, 'D' on channel 3, goes in at index 1 and the old 'B' moves to 2.
    // The slot is the exception: it becomes 1, the place in this table, and not the 3 it had in
    // the other one.
    EXPECT_EQ(PartTable::InsertCopy(PartTableOf(block), 1, PartTableOf(std::as_const(other)), 3),
              1);
    ASSERT_EQ(block.m_Master.m_nCount, 3);
    EXPECT_EQ(block.m_Master.m_aEntries[1].m_bStaveSlot, 1);
    EXPECT_EQ(block.m_aParts[1].m_szName[0], 'D');
    EXPECT_EQ(block.m_aMidi[1][2].m_bChannel, 3);
    EXPECT_EQ(block.m_aParts[2].m_szName[0], 'B');

    // A table already holding kMaxParts parts has no room for another row, so the copy is refused.
    PartTableBlock full = numberedParts(kMaxParts);
    EXPECT_EQ(PartTable::InsertCopy(PartTableOf(full), 0, PartTableOf(std::as_const(other)), 0),
              -1);
}

TEST(PartTableReset, GivesThePartTheTemplateOfItsFirstVoice)
{
    TestScore score;
    // One template exists, so a voice template of 0 names a valid entry.
    score.context->m_Templates.m_awHeader[0] = 1;
    ASSERT_TRUE(SelectScorePart(score.context, 0, 0));
    ScorePart& scorePart = *GetScoreCursor(score.context, 0)->m_pScorePart;
    scorePart.m_aParts[2].m_nTemplate = -1;
    std::strcpy(scorePart.m_aParts[2].m_szName, "Own");
    // Leftovers in every field of the entry, to show that the reset clears them and keeps nothing
    // but the index passed in.
    scorePart.m_Master.m_aEntries[2] = {1, 2, 7, 3, {5, 5, 5, 5}, 400, 0x777};

    EXPECT_EQ(PartTable::ResetEntry(PartTableOf(scorePart), score.context, 0, 2, 4), 2);
    const StaffEntry& entry = scorePart.m_Master.m_aEntries[2];
    EXPECT_EQ(entry.m_bTemplate, 0);
    EXPECT_EQ(entry.m_bPart, 2);
    EXPECT_EQ(entry.m_bStaveSlot, 4);
    EXPECT_EQ(entry.m_bStaffType, 0);
    EXPECT_EQ(entry.m_nGapBelow, 100);
    EXPECT_EQ(entry.m_wGroupBits, 0);
    // The part entry had no template (-1) and a name of its own; after the reset it refers to
    // template 0, that of its first voice.
    EXPECT_EQ(scorePart.m_aParts[2].m_nTemplate, 0);
}

} // namespace
