/*
 * Checks the lookups in the static kind tables and the rule that decides whether a kind of symbol
 * can be reshaped. A row is found either by tool code or by tag with subtype, and the result is a
 * row index or -1. Most tests walk a list of cases whose name is printed on failure. The last one
 * goes through an installed mode reader, which is shared by the whole program and must therefore
 * be put back.
 */
#include "vovdoc/kind_tables.h"

#include <cstdint>
#include <gtest/gtest.h>

namespace
{

struct CodeRow {
    const char* name;
    const KindTable* table;
    int tool;
    int expected;
};

TEST(KindTable, FindByCodeGivesTheFirstRowWithTheTool)
{
    // Codes are unique neither across tables nor within one: 16506 is row 11 of the dynamics and
    // row 5 of the line symbols, so the result depends on which table is asked.
    const CodeRow rows[] = {
        {"crescendo among the dynamics, though also a line symbol", &DynamicsTable, 16506, 11},
        {"crescendo among the line symbols", &LineSymbolTable, 16506, 5},
        {"pppp opens the dynamics", &DynamicsTable, 16554, 0},
        {"Da Capo", &RepeatSignTable, 16559, 10},
        {"a fingering tool of both ranges finds the first", &MarkTable, 16536, 5},
        {"the last fingering tool", &MarkTable, 16545, 14},
        {"a tool of another table", &LineSymbolTable, 16554, -1},
    };
    for (const CodeRow& row : rows)
        EXPECT_EQ(row.table->FindByCode(row.tool), row.expected) << row.name;
}

struct TagRow {
    const char* name;
    const KindTable* table;
    const char* tag;
    int subtype;
    int expected;
};

TEST(KindTable, FindByTagMatchesTagAndSubtypeUnlessAnySubtypeIsAsked)
{
    // Subtype -1 matches any subtype and gives the first row with the tag. The fingerings fill two
    // runs of rows: subtypes 1 to 10 start at row 5 and 11 to 20 at row 15, so subtype 14 is row
    // 15 + 3 = 18.
    const TagRow rows[] = {
        {"any fingering", &MarkTable, "fing", -1, 5},
        {"fingering 14 in the second range", &MarkTable, "fing", 14, 18},
        {"fingering 10 ends the first range", &MarkTable, "fing", 10, 14},
        {"fingering 11 starts the second range", &MarkTable, "fing", 11, 15},
        {"pedal subtype 0", &MarkTable, "pedl", 0, 4},
        {"decel.", &LineSymbolTable, "acct", 8, 4},
        {"ottava basso", &LineSymbolTable, "all8", 8192, 1},
        {"sforzando", &DynamicsTable, "dyns", 12, 14},
        {"no such repeat", &RepeatSignTable, "repe", 13, -1},
        {"no such tag", &MarkTable, "dyns", -1, -1},
    };
    for (const TagRow& row : rows)
        EXPECT_EQ(row.table->FindByTag(row.tag, row.subtype), row.expected) << row.name;
}

TEST(KindTable, FingeringRangesCarryTheirOwnSymbols)
{
    // Subtypes 1 and 11 share one tool, so a search by tool code cannot reach the second range;
    // only the tag and subtype tell the two apart. Symbols run on within a range: subtype 20 is
    // 129 + 9 = 138.
    const KindRow& first = MarkTable.GetRow(MarkTable.FindByTag("fing", 1));
    const KindRow& second = MarkTable.GetRow(MarkTable.FindByTag("fing", 11));
    EXPECT_EQ(first.m_wTool, second.m_wTool);
    EXPECT_EQ(first.m_nSymbol, 105);
    EXPECT_EQ(second.m_nSymbol, 129);
    EXPECT_EQ(MarkTable.GetRow(MarkTable.FindByTag("fing", 20)).m_nSymbol, 138);
}

struct ShapeRow {
    const char* name;
    const char* tag;
    std::uint32_t mode;
    bool expected;
};

TEST(IsShapeEditableKind, OnlyInEditShapeModeAndOnlyForReshapeableKinds)
{
    // The mode is a set of bits. The barline case passes with 0x10 set beside kEditShapeMode,
    // while 0x10 alone or no bit at all fails even for an ottava.
    const ShapeRow rows[] = {
        {"ottava in Edit Shape mode (line-symbol table)", "all8", kEditShapeMode, true},
        {"ottava in Insert mode", "all8", 0x10, false},
        {"ottava with no mode", "all8", 0, false},
        {"note head is never reshaped", "not~", kEditShapeMode, false},
        {"fingering (mark table)", "fing", kEditShapeMode, true},
        {"breath mark (mark table)", "brth", kEditShapeMode, true},
        {"barline (listed)", "barl", kEditShapeMode | 0x10, true},
        {"tie end part (listed)", "tie-", kEditShapeMode, true},
        {"text (listed)", "text", kEditShapeMode, true},
        {"chord record", "vrte", kEditShapeMode, false},
        {"ottava continuation part", "all~", kEditShapeMode, false},
    };
    for (const ShapeRow& row : rows)
        EXPECT_EQ(IsShapeEditableKind(row.tag, row.mode), row.expected) << row.name;
}

std::uint32_t g_Mode = 0;
std::uint32_t readMode()
{
    return g_Mode;
}

TEST(IsShapeEditableKind, ReadsTheEditorsModeThroughItsReader)
{
    EXPECT_EQ(IsShapeEditableKind("slur"), 0) << "no reader: no mode is on";
    const EditModeReader previous = SetEditModeReader(readMode);
    g_Mode = kEditShapeMode;
    EXPECT_EQ(IsShapeEditableKind("slur"), 1);
    g_Mode = 0x20;
    EXPECT_EQ(IsShapeEditableKind("slur"), 0);
    // The reader outlives the test, so the previous one goes back; otherwise the check without a
    // reader would fail if the test ran again in the same process.
    SetEditModeReader(previous);
}

} // namespace
