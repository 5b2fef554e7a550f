/*
 * Checks how one set of instrument templates or parts is merged into another, and how numbers that
 * refer to the incoming set are translated. The merge calls fill a map from incoming index to
 * receiving index and change the receiving table in place, so the tests compare both. Helpers
 * build the tables by name and give each row its own program or channel, which shows where a
 * copied row came from. The tests for new scores go through whole settings, whose voice templates
 * start as built-in numbers and end as the score's.
 */
#include "store/part_midi.h"
#include "store/part_names.h"
#include "table_fixture.h"
#include "vovdoc/default_tables.h"
#include "vovdoc/instrument_templates.h"
#include "vovdoc/template_merge.h"

#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace
{

// Template i gets program 40 + i, so a copied template can be traced to its source index. The
// table starts zeroed and at most 25 characters are copied, which keeps a long name terminated.
InstrumentTemplateTable templatesNamed(std::initializer_list<const char*> names)
{
    InstrumentTemplateTable table{};
    for (const char* name : names) {
        // Appending comes first: it raises the count in m_awHeader[0] and returns the slot to
        // fill.
        const int i = AddInstrumentTemplate(table);
        std::strncpy(table.m_aEntries[i].m_szName, name, 25);
        table.m_aEntries[i].m_nProgram = static_cast<std::int16_t>(40 + i);
    }
    return table;
}

std::string nameAt(const InstrumentTemplateTable& table, int i)
{
    return table.m_aEntries[i].m_szName;
}

TEST(MergeInstrumentTemplates, SameNamesRegardlessOfCaseShareATemplate)
{
    InstrumentTemplateTable own = templatesNamed({"Flute", "\xC9tude Horn"});
    const InstrumentTemplateTable other =
        templatesNamed({"FLUTE", "\xE9TUDE HORN", "Oboe", "flute"});
    // Holds no values before the call, so the -1 expected at map[4], just past the four incoming
    // templates, has to be written by the merge.
    int map[kMaxInstrumentTemplates];
    EXPECT_EQ(MergeInstrumentTemplates(own, other, map, nullptr), 0);
    EXPECT_EQ(map[0], 0);
    EXPECT_EQ(map[1], 1) << "accented capitals of Windows-1252 fold too";
    EXPECT_EQ(map[2], 2);
    EXPECT_EQ(map[3], 0);
    EXPECT_EQ(map[4], -1);
    ASSERT_EQ(own.m_awHeader[0], 3);
    EXPECT_EQ(nameAt(own, 2), "Oboe");
    EXPECT_EQ(own.m_aEntries[2].m_nIndex, 2);
    EXPECT_EQ(own.m_aEntries[2].m_nProgram, 42) << "a copy of the other table's template";
}

TEST(MergeInstrumentTemplates, WhatFindsNoRoomGoesToTheOverflowTable)
{
    InstrumentTemplateTable own{};
    // Takes every slot, so an incoming template can only be matched, not added; "t7" has one
    // match, at index 7.
    for (int i = 0; i < kMaxInstrumentTemplates; ++i) {
        AddInstrumentTemplate(own);
        std::snprintf(own.m_aEntries[i].m_szName, 26, "T%d", i);
    }
    const InstrumentTemplateTable other = templatesNamed({"t7", "Kazoo", "Ocarina"});
    InstrumentTemplateTable overflow{};
    int map[kMaxInstrumentTemplates];
    // The result counts the templates left out. They get -1 in the map and enter the overflow
    // table in incoming order, numbered from 0 there.
    EXPECT_EQ(MergeInstrumentTemplates(own, other, map, &overflow), 2);
    EXPECT_EQ(map[0], 7);
    EXPECT_EQ(map[1], -1);
    EXPECT_EQ(map[2], -1);
    ASSERT_EQ(overflow.m_awHeader[0], 2);
    EXPECT_EQ(nameAt(overflow, 0), "Kazoo");
    EXPECT_EQ(nameAt(overflow, 1), "Ocarina");
}

// A score part whose master table holds the named parts (each its own names
// and the given voice template), with MIDI rows told apart by channel.
struct PartSpec {
    const char* name;
    // Written to every voice of the entry. It is part of the match: a Flute with voices 3 is not
    // the Flute with voices 0.
    int voices;
    // Not part of the match: Cello on channel 9 still finds the score's Cello on channel 1.
    int channel;
};

// Works through a PartTableRef, so the same code fills a score part and a separate PartTableBlock.
// Master entry n, names n and MIDI row n describe one part and must stay in step.
void fillParts(PartTableRef table, const std::vector<PartSpec>& parts)
{
    int n = 0;
    for (const PartSpec& spec : parts) {
        StaffEntry& entry = table.m_pMaster->m_aEntries[n];
        entry = {};
        entry.m_bPart = static_cast<std::uint8_t>(n);
        entry.m_bStaveSlot = static_cast<std::uint8_t>(n);
        for (std::uint8_t& voice : entry.m_abVoiceTemplates)
            voice = static_cast<std::uint8_t>(spec.voices);
        SetTableEntryNames(table.m_pParts, n, spec.name, spec.name, nullptr);
        for (VoiceMidi& voice : table.m_pMidi[n]) {
            voice = DefaultVoiceMidi();
            voice.m_bChannel = static_cast<std::uint8_t>(spec.channel);
        }
        ++n;
    }
    table.m_pMaster->m_nCount = static_cast<std::int16_t>(n);
}

std::vector<std::string> partNames(const ScorePart& scorePart)
{
    std::vector<std::string> names;
    for (int n = 0; n < scorePart.m_Master.m_nCount; ++n)
        names.emplace_back(scorePart.m_aParts[n].m_szName);
    return names;
}

TEST(MatchPartTemplates, MatchedPartsMapAndNewPartsAreInsertedBesideThem)
{
    TestScore score({.pages = 1, .systems = 2, .staves = 2});
    ScoreContext* context = score.context;
    const SystemStaffTable system = MakeStaffTable({{.part = 0}, {.part = 1}});
    SetAllStaffTables(score, system, system);
    // System 1 and stave 1, not 0, so that a cursor merely reset by the call would fail the last
    // two checks.
    ASSERT_TRUE(score.SelectStave(0, 0, 0, 1, 1));
    ScorePart& scorePart = *GetScoreCursor(context, 0)->m_pScorePart;
    // Has to follow SetAllStaffTables, which writes the master table too and would replace these
    // entries.
    fillParts(PartTableOf(scorePart), {{"Flute", 0, 0}, {"Cello", 0, 1}});

    PartTableBlock other{};
    fillParts(PartTableOf(other),
              {{"Cello", 0, 9}, {"Harp", 0, 5}, {"Flute", 3, 6}, {"Flute", 0, 7}, {"Oboe", 0, 8}});
    int map[kMaxParts];
    // Three parts are inserted: Harp, the Flute with voices 3, and Oboe.
    EXPECT_EQ(MatchPartTemplates(context, PartTableOf(std::as_const(other)), map), 3);

    // Harp goes after Cello; the Flute of other voices is not the score's
    // Flute and goes after Harp; Oboe comes after the last matched part.
    EXPECT_EQ(partNames(scorePart),
              (std::vector<std::string>{"Flute", "Cello", "Harp", "Flute", "Oboe"}));
    EXPECT_EQ((std::vector<int>(map, map + 6)), (std::vector<int>{1, 2, 3, 0, 4, -1}));
    EXPECT_EQ(scorePart.m_aMidi[2][0].m_bChannel, 5) << "Harp brings its MIDI row";
    EXPECT_EQ(scorePart.m_aMidi[1][0].m_bChannel, 1) << "Cello keeps its own";
    // Harp was part 1 in its own table and now stands at 2, so copied entries must be renumbered.
    for (int n = 0; n < 5; ++n)
        EXPECT_EQ(scorePart.m_Master.m_aEntries[n].m_bPart, n) << "master entry " << n;
    // TableAt moves cursor 3 only, so the checks of cursor 0 below still see what the call left.
    EXPECT_EQ(TableAt(score, 0, 0, 0).m_aEntries[1].m_bPart, 1) << "no part inserted above Cello";

    EXPECT_EQ(GetSystemIndex(context, 0), 1) << "cursor 0 is put back";
    EXPECT_EQ(GetStaveIndex(context, 0), 1);
}

struct MappingRow {
    const char* name;
    std::vector<PartSpec> own;
    std::vector<PartSpec> other;
    std::vector<std::string> parts;
    // For each incoming part, its expected index in the score's final table.
    std::vector<int> map;
    std::vector<int> staves; // parts of the system's staves afterwards
};

TEST(MatchPartTemplates, MappingsFollowExactlyThePartsThatMoved)
{
    // In the last row Cello first maps to 1. Horn then goes in at 1, after Flute, so Cello's
    // mapping must become 2 and Viola's 3, while Flute stays 0; the staves change from 0, 1, 2 to
    // 0, 2, 3.
    const MappingRow rows[] = {
        {"a new first part moves every part down",
         {{"Flute", 0, 0}, {"Cello", 0, 1}},
         {{"Horn", 0, 4}, {"Cello", 0, 1}, {"Flute", 0, 0}},
         {"Horn", "Flute", "Cello"},
         {0, 2, 1},
         {1, 2}},
        {"a part inserted below does not move a later mapping above it",
         {{"Flute", 0, 0}, {"Cello", 0, 1}},
         {{"Cello", 0, 1}, {"Horn", 0, 4}, {"Flute", 0, 0}},
         {"Flute", "Cello", "Horn"},
         {1, 2, 0},
         {0, 1}},
        {"an earlier mapping to a part that moved follows it",
         {{"Flute", 0, 0}, {"Cello", 0, 1}, {"Viola", 0, 2}},
         {{"Cello", 0, 1}, {"Flute", 0, 0}, {"Horn", 0, 4}, {"Viola", 0, 2}},
         {"Flute", "Horn", "Cello", "Viola"},
         {2, 0, 1, 3},
         {0, 2, 3}},
    };
    for (const MappingRow& row : rows) {
        TestScore score({.pages = 1, .systems = 1, .staves = 3});
        ScoreContext* context = score.context;
        SystemStaffTable system{};
        // One stave for each own part, numbered 0, 1 and so on, so a changed number afterwards
        // shows a part that moved.
        for (int n = 0; n < static_cast<int>(row.own.size()); ++n)
            system.m_aEntries[system.m_nCount++].m_bPart = static_cast<std::uint8_t>(n);
        SetAllStaffTables(score, system, system);
        ASSERT_TRUE(SelectScorePart(context, 0, 0));
        ScorePart& scorePart = *GetScoreCursor(context, 0)->m_pScorePart;
        fillParts(PartTableOf(scorePart), row.own);
        PartTableBlock other{};
        fillParts(PartTableOf(other), row.other);

        int map[kMaxParts];
        MatchPartTemplates(context, PartTableOf(std::as_const(other)), map);

        EXPECT_EQ(partNames(scorePart), row.parts) << row.name;
        EXPECT_EQ(std::vector<int>(map, map + row.map.size()), row.map) << row.name;
        const SystemStaffTable& shown = TableAt(score, 0, 0, 0);
        std::vector<int> staves;
        for (int i = 0; i < shown.m_nCount; ++i)
            staves.push_back(shown.m_aEntries[i].m_bPart);
        EXPECT_EQ(staves, row.staves) << row.name;
    }
}

TEST(MatchPartTemplates, AFullMasterTableMapsNewPartsToTheFirst)
{
    TestScore score;
    ScoreContext* context = score.context;
    ASSERT_TRUE(SelectScorePart(context, 0, 0));
    ScorePart& scorePart = *GetScoreCursor(context, 0)->m_pScorePart;
    fillParts(PartTableOf(scorePart), {{"Flute", 0, 0}});
    // Raises only the count, which is enough to make the table full and leave Zither no slot.
    scorePart.m_Master.m_nCount = kMaxParts;
    PartTableBlock other{};
    fillParts(PartTableOf(other), {{"Zither", 0, 4}});
    int map[kMaxParts];
    EXPECT_EQ(MatchPartTemplates(context, PartTableOf(std::as_const(other)), map), 0);
    // Unlike a template without room, which maps to -1, a part without room gets a valid index.
    EXPECT_EQ(map[0], 0);
}

TEST(PrepareNewScoreTables, MergesTheBuiltInTablesAndRenumbersTheSettings)
{
    TestScore score;
    ScoreContext* context = score.context;
    context->m_Templates = templatesNamed({"Violin I", "Kazoo"});
    context->m_StaffTypes = {};
    context->m_StaffTypes.m_nCount = 1;
    context->m_StaffTypes.m_aTypes[0] = {1, 100, 0};

    SystemStaffTable table = MakeStaffTable({{.voices = 49}, {.part = 1, .voices = 0}});
    // The table goes in by pointer and is renumbered in place.
    const NewScoreTables settings{kSystemTypePiano, 80, 1, &table};
    EXPECT_EQ(PrepareNewScoreTables(context, settings), 1);

    EXPECT_EQ(context->m_Templates.m_awHeader[0], 2 + 68) << "Violin I was there";
    EXPECT_EQ(table.m_aEntries[0].m_abVoiceTemplates[2], 0) << "the score's Violin I";
    EXPECT_EQ(table.m_aEntries[1].m_abVoiceTemplates[2], 2) << "PianoR, appended after Kazoo";
    ASSERT_EQ(context->m_StaffTypes.m_nCount, 2);
    EXPECT_EQ(context->m_StaffTypes.m_aTypes[1].m_nSize, 80) << "the piano's line spacing";
    EXPECT_EQ(table.m_aEntries[0].m_bStaffType, 1);
}

TEST(PrepareNewScoreTables, ATemplateWithoutRoomIsReportedAndBecomesZero)
{
    TestScore score;
    ScoreContext* context = score.context;
    for (int i = 0; i < kMaxInstrumentTemplates; ++i) {
        AddInstrumentTemplate(context->m_Templates);
        std::snprintf(context->m_Templates.m_aEntries[i].m_szName, 26, "T%d", i);
    }
    // Lower case, so finding PianoR here also relies on names matching regardless of case.
    std::strcpy(context->m_Templates.m_aEntries[9].m_szName, "pianor");
    context->m_StaffTypes.m_nCount = 1;
    context->m_StaffTypes.m_aTypes[0] = {5, 100, 0};
    SystemStaffTable table = MakeStaffTable({{.voices = 0}, {.part = 1, .voices = 3}});
    // 0 reports that a template was left out; the table is renumbered all the same.
    EXPECT_EQ(PrepareNewScoreTables(context, {kSystemTypeSolo, 80, 2, &table}), 0);
    EXPECT_EQ(table.m_aEntries[0].m_abVoiceTemplates[0], 9) << "PianoR found by name";
    // This 0 is an index into the score's templates, so the voice now uses T0.
    EXPECT_EQ(table.m_aEntries[1].m_abVoiceTemplates[0], 0) << "Harpsichord found no room";
    EXPECT_EQ(context->m_StaffTypes.m_nCount, 1) << "the solo type keeps size 100";
}

} // namespace
