/*
 * Checks the built-in instrument templates, staff tables and staff types byte by byte. Each table
 * is first filled with 0xCD, then loaded and compared with expected memory, so a byte the loader
 * leaves unwritten shows up as a difference. Template entries are compared with bytes put together
 * here by hand, the other tables with zeroed structures in which only the wanted fields are set.
 */
#include "vovdoc/default_tables.h"

#include <array>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace
{

// The 52 bytes of a built-in template entry: index, name and abbreviation
// (their unused bytes after the terminating zero filled with dots), program,
// transposition, colour (red low), template byte and spare bytes zero; all
// little-endian.
std::array<std::uint8_t, 52> entryBytes(int index, const std::string& name,
                                        const std::string& abbreviation, int program,
                                        int transposition, int red, int green, int blue)
{
    // Starting from zeros covers the bytes that no later line sets, 47 to 51.
    std::array<std::uint8_t, 52> bytes{};
    auto put16 = [&](int at, int value) {
        // Masking each half also works for negative values: -14 is stored as F2 FF.
        bytes[at] = static_cast<std::uint8_t>(value & 0xFF);
        bytes[at + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
    };
    auto putText = [&](int at, int size, const std::string& text) {
        // The whole field is dotted first, then the text and its zero go over the front. PiaR in
        // 12 bytes is four letters, a zero and seven dots. The text must be shorter than its
        // field, or the zero would spill into the next one.
        for (int i = 0; i < size; ++i)
            bytes[at + i] = '.';
        std::memcpy(&bytes[at], text.c_str(), text.size() + 1);
    };
    put16(0, index);
    putText(2, 26, name);
    putText(28, 12, abbreviation);
    put16(40, program);
    put16(42, transposition);
    bytes[44] = static_cast<std::uint8_t>(red);
    bytes[45] = static_cast<std::uint8_t>(green);
    bytes[46] = static_cast<std::uint8_t>(blue);
    return bytes;
}

struct TemplateRow {
    int index;
    const char* name;
    const char* abbreviation;
    int program, transposition, red, green, blue;
};

TEST(DefaultInstrumentTemplates, RowsAreTheBuiltInBytes)
{
    // The spellings are the program's own.
    const TemplateRow rows[] = {
        {0, "PianoR", "PiaR", 0, 0, 0, 0, 0},
        {2, "Electric Piano", "ElPiano", 4, 0, 64, 64, 64},
        {7, "Accordian", "Acdn", 21, 0, 170, 170, 170},
        {8, "Bandanion", "Bndn", 23, 0, 170, 170, 170},
        {16, "Sop Sax (Bb)", "SopSax", 64, 10, 96, 0, 0},
        {20, "Bass Sax (Bb)", "BsSax", 67, -14, 224, 0, 0},
        {26, "Sop. Clarinet (Eb)", "SopCla", 71, 3, 0, 213, 0},
        {30, "Bass Clarinet (Bb)", "BsCla", 71, -14, 43, 255, 43},
        {40, "Trumper (A)", "TrpA", 56, -3, 233, 0, 0},
        {43, "Contrabass Trombone", "CntTrbn", 57, -12, 255, 64, 64},
        {48, "Cntra Bass Tuba", "CntTub", 58, -12, 255, 170, 170},
        {59, "Triangle", "Tri", 121, 0, 255, 160, 64},
        {64, "Mezzo-Soprano", "MezSop", 53, 0, 224, 0, 224},
        {66, "Womens Voices", "Wmn", 53, 0, 0, 0, 0},
        {68, "Drum", "Drum", 118, 0, 0, 0, 0},
    };
    InstrumentTemplateTable table;
    std::memset(&table, 0xCD, sizeof table);
    EXPECT_EQ(LoadDefaultInstrumentTemplates(table), 1);
    for (const TemplateRow& row : rows) {
        const auto expected = entryBytes(row.index, row.name, row.abbreviation, row.program,
                                         row.transposition, row.red, row.green, row.blue);
        std::array<std::uint8_t, 52> actual{};
        // The row's index is both the place in the table and the number stored in the entry, so an
        // entry out of place fails too.
        std::memcpy(actual.data(), &table.m_aEntries[row.index], actual.size());
        EXPECT_EQ(actual, expected) << row.name;
    }
}

TEST(DefaultInstrumentTemplates, HeaderAndTheRestOfTheBlock)
{
    InstrumentTemplateTable table;
    std::memset(&table, 0xCD, sizeof table);
    LoadDefaultInstrumentTemplates(table);
    // The count covers indexes 0 to 68, the last being Drum.
    EXPECT_EQ(table.m_awHeader[0], 69);
    EXPECT_EQ(table.m_awHeader[1], 0) << "instrument-name set GM";
    EXPECT_EQ(table.m_awHeader[2], 7) << "drum-name set GM";
    EXPECT_EQ(table.m_awHeader[3], 0);
    const InstrumentTemplate empty{};
    // Entry 69 is the first unused one. Together with entry 255 it shows that the loader clears
    // entries beyond the count.
    EXPECT_EQ(std::memcmp(&table.m_aEntries[69], &empty, sizeof empty), 0);
    EXPECT_EQ(std::memcmp(&table.m_aEntries[255], &empty, sizeof empty), 0);
}

struct StaffTableRow {
    const char* name;
    int systemType, paperType;
    int systems, count;
    std::array<StaffEntry, 2> entries;
};

TEST(DefaultStaffTables, BySystemTypeAndPaper)
{
    const StaffEntry violin = {0, 0, 0, 0, {49, 49, 49, 49}, 205, 7};
    StaffEntry violinA4 = violin;
    // A4 changes only this gap for the solo staff, from 205 to 220. The piano rows expect the same
    // entries on both papers.
    violinA4.m_nGapBelow = 220;
    const StaffEntry pianoRight = {0, 0, 0, 0, {0, 0, 0, 0}, 175, 3};
    const StaffEntry pianoLeft = {0, 1, 1, 0, {1, 1, 1, 1}, 240, 5};
    // Custom paper, type 4, gets the letter values. A system type without tables still returns 1,
    // but leaves no systems and no staves.
    const StaffTableRow rows[] = {
        {"solo on letter paper", 0, 1, 8, 1, {violin, {}}},
        {"solo on A4 paper", 0, 2, 8, 1, {violinA4, {}}},
        {"solo on custom paper", 0, 4, 8, 1, {violin, {}}},
        {"piano on letter paper", 1, 1, 4, 2, {pianoRight, pianoLeft}},
        {"piano on A4 paper", 1, 2, 4, 2, {pianoRight, pianoLeft}},
        {"a type without tables", 2, 1, 0, 0, {}},
    };
    for (const StaffTableRow& row : rows) {
        SystemStaffTable table;
        // The fill is repeated for each row, so nothing from the table loaded before can satisfy a
        // check.
        std::memset(&table, 0xCD, sizeof table);
        EXPECT_EQ(LoadDefaultStaffTable(table, row.systemType, row.paperType), 1);
        EXPECT_EQ(table.m_nDefined, row.systems) << row.name;
        EXPECT_EQ(table.m_nLeftIndent, 0) << row.name;
        EXPECT_EQ(table.m_nRightIndent, 0) << row.name;
        ASSERT_EQ(table.m_nCount, row.count) << row.name;
        SystemStaffTable expected{};
        std::copy(row.entries.begin(), row.entries.end(), expected.m_aEntries);
        // The comparison runs over the whole array and not just the counted entries, so everything
        // after them must be zero.
        EXPECT_EQ(std::memcmp(table.m_aEntries, expected.m_aEntries, sizeof table.m_aEntries), 0)
            << row.name;
    }
}

TEST(DefaultStaffTypes, OneFiveLineStaffOfNormalSize)
{
    // Both papers must give the same table.
    for (const int paper : {1, 2}) {
        StaffTypeTable table;
        std::memset(&table, 0xCD, sizeof table);
        EXPECT_EQ(LoadDefaultStaffTypes(table, 1, paper), 1);
        StaffTypeTable expected{};
        expected.m_nCount = 1;
        expected.m_aTypes[0] = {5, 100, 0};
        // The entire table is compared, so every type after the first must be zero as well.
        EXPECT_EQ(std::memcmp(&table, &expected, sizeof table), 0) << paper;
    }
}

} // namespace
