/*
 * Checks how a template is appended to the instrument template table, and where a part's displayed
 * name comes from. Three of the tests load the default templates and one starts from an empty
 * table; they then change entries by hand and read the results back. A part shows either names of
 * its own or those of the template it refers to, so the name tests pass the part array and the
 * template table together.
 */
#include "store/part_names.h"
#include "vovdoc/default_tables.h"
#include "vovdoc/instrument_templates.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace
{

TEST(AddInstrumentTemplate, AppendsAPianoThatKeepsTheBlocksColour)
{
    InstrumentTemplateTable table;
    LoadDefaultInstrumentTemplates(table);
    // Entry 69 is the first free slot behind the default templates. Filling it with leftovers
    // shows which fields an append overwrites: the flag and program go back to 0, while the colour
    // stays.
    table.m_aEntries[69].m_dwColour = 0x123456;
    table.m_aEntries[69].m_bTemplate = 1;
    table.m_aEntries[69].m_nProgram = 50;
    EXPECT_EQ(AddInstrumentTemplate(table), 69);
    const InstrumentTemplate& entry = table.m_aEntries[69];
    EXPECT_EQ(table.m_awHeader[0], 70);
    EXPECT_EQ(entry.m_nIndex, 69);
    EXPECT_STREQ(entry.m_szName, "Piano");
    EXPECT_STREQ(entry.m_szAbbrev, "Piano");
    EXPECT_EQ(entry.m_nProgram, 0);
    EXPECT_EQ(entry.m_nTransposition, 0);
    EXPECT_EQ(entry.m_bTemplate, 0);
    EXPECT_EQ(entry.m_dwColour, 0x123456u);
}

TEST(AddInstrumentTemplate, AFullTableRefusesAndIsUnchanged)
{
    InstrumentTemplateTable table{};
    for (int i = 0; i < kMaxInstrumentTemplates; ++i)
        ASSERT_EQ(AddInstrumentTemplate(table), i);
    const InstrumentTemplateTable before = table;
    EXPECT_EQ(AddInstrumentTemplate(table), -1);
    EXPECT_EQ(std::memcmp(&table, &before, sizeof table), 0);
}

TEST(InstrumentNames, APartShowsItsOwnNamesOrItsTemplates)
{
    InstrumentTemplateTable templates;
    LoadDefaultInstrumentTemplates(templates);
    PartEntry parts[kMaxParts] = {};
    SetTableEntryTemplate(parts, 0, 43, &templates);
    SetInstrumentNames(parts, 1, "Basse continue", "B.c.", &templates);

    EXPECT_EQ(GetInstrumentName(parts, 0, &templates), "Contrabass Trombone");
    EXPECT_EQ(GetInstrumentShortName(parts, 0, &templates), "CntTrbn");
    EXPECT_EQ(GetInstrumentName(parts, 1, &templates), "Basse continue");
    EXPECT_EQ(GetInstrumentShortName(parts, 1, &templates), "B.c.");
    // The template table is needed even for a part with its own names. The next check uses an
    // index one past the last part.
    EXPECT_EQ(GetInstrumentName(parts, 1, nullptr), "") << "without a template table";
    EXPECT_EQ(GetInstrumentName(parts, kMaxParts, &templates), "");
}

TEST(InstrumentNames, ATemplateNameFillingItsWholeFieldIsReadNoFurther)
{
    InstrumentTemplateTable templates;
    LoadDefaultInstrumentTemplates(templates);
    // No terminating zero is left in the field, so reading has to stop at its 26 characters and
    // not run on into the next field.
    std::memset(templates.m_aEntries[5].m_szName, 'N', sizeof templates.m_aEntries[5].m_szName);
    PartEntry parts[kMaxParts] = {};
    SetTableEntryTemplate(parts, 0, 5, &templates);
    EXPECT_EQ(GetInstrumentName(parts, 0, &templates), std::string(26, 'N'));
}

} // namespace
