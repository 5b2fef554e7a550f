/*
 * Checks that names too long for an instrument table entry are cut with room kept for the closing
 * zero, and that the label lookups answer an unlabelled number with an empty string.
 */
#include "dialogs/instrument_table.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace
{

TEST(CInstrumentTable, NamesAreCutToTheirFieldsAndTheRestCleared)
{
    CInstrumentTable table;
    std::memset(table.m_aEntries[3].m_szName, '.', sizeof table.m_aEntries[3].m_szName);
    table.SetName(3, "An instrument with a long name");
    table.SetAbbreviation(3, "Abbreviation");
    EXPECT_EQ(table.GetName(3), "An instrument with a long");
    EXPECT_EQ(table.GetAbbreviation(3), "Abbreviatio");
    table.SetName(3, "Oud");
    EXPECT_EQ(table.m_aEntries[3].m_szName[25], '\0');
    // "Oud" ends at index 3; index 4 held a letter of the longer name, so a zero there shows
    // clearing beyond the terminator.
    EXPECT_EQ(table.m_aEntries[3].m_szName[4], '\0');
}

TEST(CInstrumentTable, TheNameSetsHaveTheirLabels)
{
    EXPECT_EQ(InstrumentNameSetLabel(0), "GM");
    EXPECT_EQ(InstrumentNameSetLabel(3), "YamahaXG");
    EXPECT_EQ(InstrumentNameSetLabel(6), "");
    EXPECT_EQ(DrumNameSetLabel(6), "None");
    EXPECT_EQ(DrumNameSetLabel(11), "Custom");
    EXPECT_EQ(DrumNameSetLabel(5), "");
}

} // namespace
