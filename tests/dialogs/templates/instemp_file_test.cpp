/*
 * Checks the text form of the instrument table both ways: what FormatInstrumentTemplateText
 * writes, and what ParseInstrumentTemplateText stores or refuses. A text is a header line with the
 * count and the two name set numbers, then a line for each template, beginning with its index. The
 * helpers build tables and texts in memory, so no file on disk is involved. A bad header leaves
 * the table unchanged, while a later fault keeps the templates already read.
 */
#include "dialogs/instemp_file.h"
#include "dialogs/instrument_table.h"
#include "built_in_templates.h"
#include "template_folders.h"
#include "vovdoc/default_tables.h"

#include <cstring>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// Splits at the line feed only, so a line keeps its "\r", and the expected strings below count on
// that. A final line feed adds no empty line.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

// A file's text from its lines, each ended as given.
std::string fileText(const std::vector<std::string>& lines, const char* end = "\r\n")
{
    std::string text;
    for (const std::string& line : lines)
        text += line + end;
    return text;
}

// Lets the writer format a table of index + 1 entries and takes the last line: for index 5 the
// count is 6. The index must lie inside the table, as it is used on the array unchecked.
std::string templateLine(int index, const char* name, const char* abbreviation, int program,
                         int transposition, int colour)
{
    CInstrumentTable table;
    table.m_awHeader[0] = static_cast<std::uint16_t>(index + 1);
    table.SetName(index, name);
    table.SetAbbreviation(index, abbreviation);
    table.m_aEntries[index].m_nProgram = static_cast<std::int16_t>(program);
    table.m_aEntries[index].m_nTransposition = static_cast<std::int16_t>(transposition);
    table.m_aEntries[index].m_dwColour = static_cast<std::uint32_t>(colour);
    return linesOf(FormatInstrumentTemplateText(table)).back();
}

// Compares raw bytes, so flags, indexes and entries beyond the count matter too.
bool sameTable(const InstrumentTemplateTable& a, const InstrumentTemplateTable& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(InstrumentTemplateText, TheDefaultsWriteTheKnownLines)
{
    const std::vector<std::string> lines = linesOf(FormatInstrumentTemplateText(BuiltInTemplates()));
    ASSERT_EQ(lines.size(), 70u);
    EXPECT_EQ(lines[0], "69, 0, 7,\r");
    // In the raw string \0 is a backslash and a zero, not a zero byte. A name and its dots make 25
    // characters, here 14 + 11, an abbreviation and its dots 11, here 7 + 4.
    EXPECT_EQ(
        lines[3],
        R"(          2, "Electric Piano\0...........", "ElPiano\0....",   4,   0, 0, 4210752, "\000", "\000", 0,)"
        "\r");
    EXPECT_EQ(
        lines[69],
        R"(         68, "Drum\0.....................", "Drum\0.......", 118,   0, 0,   0, "\000", "\000", 0,)"
        "\r");
}

struct NameRow {
    const char* name;
    std::string stored;  // the bytes of the name field, up to 26
    std::string written; // the field as written
    std::string readBack;
};

// Each row goes through the writer and the reader, so a 26th character is missing from the text
// and from the name read back. "Horn, F" has 7 characters and gets 18 dots.
TEST(InstrumentTemplateText, NamesAreCutTo25AndPaddedWithDots)
{
    const std::string n25 = "Twentyfive Characters Hrn";
    const std::string n26 = n25 + "X";
    const NameRow rows[] = {
        {"a name of 25 characters is written without dots", n25, "\"" + n25 + "\\0\"", n25},
        {"a name of 26 characters is cut to 25", n26, "\"" + n25 + "\\0\"", n25},
        {"an empty name is all dots", "", "\"\\0" + std::string(25, '.') + "\"", ""},
        {"a comma in a name stays in it", "Horn, F", "\"Horn, F\\0" + std::string(18, '.') + "\"",
         "Horn, F"},
        {"a backslash in a name stays in it", "AC\\DC", "\"AC\\DC\\0" + std::string(20, '.') + "\"",
         "AC\\DC"},
    };
    for (const NameRow& row : rows) {
        CInstrumentTable table;
        table.m_awHeader[0] = 1;
        // Copied straight into the field because 26 bytes without a terminator are one of the
        // cases. Shorter rows bring no terminator either and rely on the zero bytes of a new
        // table.
        std::memcpy(table.m_aEntries[0].m_szName, row.stored.data(), row.stored.size());
        table.SetAbbreviation(0, "Ab");
        const std::string text = FormatInstrumentTemplateText(table);
        // The pattern includes the separators and the next field, so one dot too many or too few
        // fails the search.
        EXPECT_NE(text.find(", " + row.written + ", \"Ab\\0"), std::string::npos)
            << row.name << "\n"
            << text;
        CInstrumentTable read;
        ASSERT_TRUE(ParseInstrumentTemplateText(read, text)) << row.name;
        EXPECT_EQ(read.GetName(0), row.readBack) << row.name;
        EXPECT_EQ(read.GetAbbreviation(0), "Ab") << row.name;
    }
}

TEST(InstrumentTemplateText, AbbreviationsAreCutTo11)
{
    CInstrumentTable table;
    table.m_awHeader[0] = 1;
    // Twelve letters hold no zero byte, so the writer has to stop by length: it keeps 11 and adds
    // the mark.
    std::memset(table.m_aEntries[0].m_szAbbrev, 'a', 12);
    const std::string text = FormatInstrumentTemplateText(table);
    EXPECT_NE(text.find("\"aaaaaaaaaaa\\0\""), std::string::npos) << text;
    CInstrumentTable read;
    ASSERT_TRUE(ParseInstrumentTemplateText(read, text));
    EXPECT_EQ(read.GetAbbreviation(0), std::string(11, 'a'));
}

TEST(InstrumentTemplateText, WhatTheWriterWritesTheReaderReadsBack)
{
    CInstrumentTable table = BuiltInTemplates();
    table.SetInstrumentNameSet(3);
    table.SetDrumNameSet(9);
    // Quotes and commas also separate the fields of a line, but inside a name or an abbreviation
    // they must not end it early.
    table.SetName(5, "Say \"when\"");
    table.SetAbbreviation(5, "a,b");
    table.m_aEntries[6].m_nProgram = 127;
    table.m_aEntries[6].m_nTransposition = -24;
    table.m_aEntries[6].m_dwColour = 0xFFFFFF;

    CInstrumentTable read;
    ASSERT_TRUE(ParseInstrumentTemplateText(read, FormatInstrumentTemplateText(table)));
    ASSERT_EQ(read.GetCount(), 69);
    EXPECT_EQ(read.GetInstrumentNameSet(), 3);
    EXPECT_EQ(read.GetDrumNameSet(), 9);
    for (int i = 0; i < 69; ++i) {
        const InstrumentTemplate& a = table.m_aEntries[i];
        const InstrumentTemplate& b = read.m_aEntries[i];
        EXPECT_EQ(read.GetName(i), table.GetName(i)) << i;
        EXPECT_EQ(read.GetAbbreviation(i), table.GetAbbreviation(i)) << i;
        EXPECT_EQ(b.m_nProgram, a.m_nProgram) << i;
        EXPECT_EQ(b.m_nTransposition, a.m_nTransposition) << i;
        EXPECT_EQ(b.m_dwColour, a.m_dwColour) << i;
        EXPECT_EQ(b.m_nIndex, i) << i;
    }
}

TEST(InstrumentTemplateText, LineFeedsAloneReadLikeCarriageReturnsAndLineFeeds)
{
    const std::vector<std::string> lines = {"2, 1, 8,", templateLine(0, "Lute", "Lt", 24, 0, 255),
                                            templateLine(1, "Viol", "Vl", 41, -12, 65280)};
    CInstrumentTable crlf, lf;
    ASSERT_TRUE(ParseInstrumentTemplateText(crlf, fileText(lines, "\r\n")));
    ASSERT_TRUE(ParseInstrumentTemplateText(lf, fileText(lines, "\n")));
    EXPECT_TRUE(sameTable(crlf, lf));
    EXPECT_EQ(lf.GetName(1), "Viol");
    EXPECT_EQ(lf.GetDrumNameSet(), 8);
    CInstrumentTable noLastEnd;
    ASSERT_TRUE(ParseInstrumentTemplateText(noLastEnd,
                                            fileText(lines).substr(0, fileText(lines).size() - 2)));
    EXPECT_TRUE(sameTable(noLastEnd, lf)) << "the last line need not end";
}

// The count drops from 69 to 2, and entry 2 still holds its old template. Code that walks the
// table must therefore stop at GetCount().
TEST(InstrumentTemplateText, AShortFileShrinksTheTable)
{
    CInstrumentTable table = BuiltInTemplates();
    const CInstrumentTable before = table;
    const std::vector<std::string> lines = {"2, 0, 7,", templateLine(0, "Lute", "Lt", 24, 0, 255),
                                            templateLine(1, "Viol", "Vl", 41, -12, 65280)};
    ASSERT_TRUE(ParseInstrumentTemplateText(table, fileText(lines)));
    EXPECT_EQ(table.GetCount(), 2);
    EXPECT_EQ(table.GetName(0), "Lute");
    EXPECT_EQ(table.m_aEntries[1].m_nTransposition, -12);
    EXPECT_EQ(std::memcmp(&table.m_aEntries[2], &before.m_aEntries[2], sizeof(InstrumentTemplate)),
              0)
        << "entries beyond the count are left as they were";
}

// Entry 0 lies below the old count of 1, so its flag and index stay. Entry 2 lies beyond it, so
// its leftover flag is cleared and its index comes from the line.
TEST(InstrumentTemplateText, ALongerFileAppendsNewTemplates)
{
    CInstrumentTable table;
    table.m_awHeader[0] = 1;
    table.m_aEntries[0].m_bTemplate = 1;
    table.m_aEntries[0].m_nIndex = 40;
    table.m_aEntries[2].m_bTemplate = 1;
    const std::vector<std::string> lines = {"3, 0, 7,", templateLine(0, "Snare", "Sn", 38, 0, 0),
                                            templateLine(1, "Lute", "Lt", 24, 0, 255),
                                            templateLine(2, "Viol", "Vl", 41, -12, 65280)};
    ASSERT_TRUE(ParseInstrumentTemplateText(table, fileText(lines)));
    EXPECT_EQ(table.GetCount(), 3);
    EXPECT_EQ(table.m_aEntries[0].m_bTemplate, 1) << "the file does not carry the flag";
    EXPECT_EQ(table.m_aEntries[0].m_nIndex, 40) << "nor the entry's own index";
    EXPECT_EQ(table.m_aEntries[2].m_bTemplate, 0) << "a new entry is not percussion";
    EXPECT_EQ(table.m_aEntries[2].m_nIndex, 2);
    EXPECT_EQ(table.GetName(2), "Viol");
}

// The reader expects 0, 1, 2 in turn and meets 5 in second place. The count becomes 1, not the 3
// of the header, so a false result does not mean an unchanged table.
TEST(InstrumentTemplateText, AnIndexOutOfSequenceStopsTheReading)
{
    CInstrumentTable table;
    const std::vector<std::string> lines = {"3, 0, 7,", templateLine(0, "Lute", "Lt", 24, 0, 255),
                                            templateLine(5, "Viol", "Vl", 41, -12, 65280),
                                            templateLine(2, "Harp", "Hp", 46, 0, 0)};
    EXPECT_FALSE(ParseInstrumentTemplateText(table, fileText(lines)));
    EXPECT_EQ(table.GetCount(), 1) << "the first template was stored";
    EXPECT_EQ(table.GetName(0), "Lute");
}

struct BadFileRow {
    const char* name;
    std::string text;
};

TEST(InstrumentTemplateText, FilesThatCannotBeReadLeaveTheTableUntouched)
{
    // The negative count is followed by a good template line, so the count alone must cause the
    // refusal.
    const BadFileRow rows[] = {
        {"an empty file", ""},
        {"a count of 0", "0, 0, 7,\r\n"},
        {"a negative count", "-3, 0, 7,\r\n" + templateLine(0, "Lute", "Lt", 24, 0, 255)},
        {"a count that is no number", "many, 0, 7,\r\n"},
    };
    for (const BadFileRow& row : rows) {
        CInstrumentTable table = BuiltInTemplates();
        const CInstrumentTable before = table;
        EXPECT_FALSE(ParseInstrumentTemplateText(table, row.text)) << row.name;
        EXPECT_TRUE(sameTable(table, before)) << row.name;
    }
}

// The header promises two templates and one line follows: running out of lines is a failure, not a
// short table.
TEST(InstrumentTemplateText, AMissingLineFailsTheReading)
{
    CInstrumentTable table;
    EXPECT_FALSE(ParseInstrumentTemplateText(
        table, fileText({"2, 0, 7,", templateLine(0, "Lute", "Lt", 24, 0, 255)})));
}

TEST(InstrumentTemplateText, TheFieldsAfterTheColourMayHoldAnything)
{
    // The text after 255 has an unpaired quote and lacks the usual last fields, yet the reading
    // succeeds. The 9 stands where the written lines above have a 0.
    const std::string line =
        R"(  0, "Lute\0.....................", "Lt\0.........",  24,   0, 9, 255, anything "at, all)";
    CInstrumentTable table;
    ASSERT_TRUE(ParseInstrumentTemplateText(table, fileText({"1, 0, 7,", line})));
    EXPECT_EQ(table.GetName(0), "Lute");
    EXPECT_EQ(table.m_aEntries[0].m_nProgram, 24);
    EXPECT_EQ(table.m_aEntries[0].m_dwColour, 255u);
}

// A written name takes at most 27 characters between its quotes, 25 and the two of the mark. Here
// 27 letters come first, so the mark starts too late. The name reads empty, but the fields after
// it are still found.
TEST(InstrumentTemplateText, ANameWithoutItsMarkWithin27CharactersReadsEmpty)
{
    const std::string line = "  0, \"" + std::string(27, 'N') + "\\0\", \"Lt\\0.........\",  24, " +
                             "  0, 0, 255, \"\\000\", \"\\000\", 0,";
    CInstrumentTable table;
    ASSERT_TRUE(ParseInstrumentTemplateText(table, fileText({"1, 0, 7,", line})));
    EXPECT_EQ(table.GetName(0), "");
    EXPECT_EQ(table.GetAbbreviation(0), "Lt");
    EXPECT_EQ(table.m_aEntries[0].m_nProgram, 24);
}

// The table holds 256 templates. One more makes the reading fail, and those before it stay stored.
TEST(InstrumentTemplateText, NoTwoHundredFiftySeventhTemplate)
{
    std::vector<std::string> lines = {"257, 0, 7,"};
    // templateLine needs an index inside the table, so 256 wraps to 0 here and gets its real
    // number below.
    for (int i = 0; i < 257; ++i)
        lines.push_back(templateLine(i % 256, "T", "T", 0, 0, 0));
    // The lines carry their own index: number them by their place.
    for (int i = 1; i <= 257; ++i)
        lines[i] = "  " + std::to_string(i - 1) + lines[i].substr(lines[i].find(','));
    CInstrumentTable table;
    EXPECT_FALSE(ParseInstrumentTemplateText(table, fileText(lines)));
    EXPECT_EQ(table.GetCount(), 256);
}

} // namespace
