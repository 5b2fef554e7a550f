/*
 * Checks the text shown for a MIDI program or drum key, which an installed name source supplies
 * and a number replaces when no name is found. The fake source records the last name set it was
 * asked for, which reveals how drum sets are adjusted before the lookup. The source is a global
 * pointer, so the fixture clears it after each test.
 */
#include "vovdoc/program_names.h"

#include <gtest/gtest.h>
#include <string>

namespace
{

// Names only program 0 of set 0 and drum key 35 of set 7, and remembers the
// sets it was asked for.
class FakeNames : public IProgramNameSource
{
public:
    std::string ProgramName(int nameSet, int program) const override
    {
        m_nLastSet = nameSet;
        if (nameSet == 0 && program == 0)
            return "Acoustic Grand Piano";
        if (program == 1)
            return std::string(80, 'x');
        return {};
    }
    std::string DrumName(int nameSet, int key) const override
    {
        m_nLastSet = nameSet;
        return nameSet == 7 && key == 35 ? "Acoustic Bass Drum" : "";
    }
    // Mutable because the name methods that record the set are const.
    mutable int m_nLastSet = -1;
};

class ProgramNames : public ::testing::Test
{
protected:
    // The installed source is a local of the test body, so the pointer must not stay behind for
    // the next test.
    void TearDown() override { SetProgramNameSource(nullptr); }
};

TEST_F(ProgramNames, WithoutANameTheNumberCountedFromOneIsShown)
{
    EXPECT_EQ(FormatProgramName(0, 0), "- 1 -");
    EXPECT_EQ(FormatProgramName(127, 3), "- 128 -");
    EXPECT_EQ(FormatDrumName(35, 7), "- 36 -");
}

TEST_F(ProgramNames, NamesComeFromTheInstalledSource)
{
    FakeNames names;
    SetProgramNameSource(&names);
    EXPECT_EQ(FormatProgramName(0, 0), "Acoustic Grand Piano");
    EXPECT_EQ(FormatProgramName(0, 1), "- 1 -") << "no name in that set";
    EXPECT_EQ(FormatProgramName(1, 0), std::string(64, 'x')) << "at most 64 characters";
    EXPECT_EQ(FormatDrumName(35, 7), "Acoustic Bass Drum");
}

TEST_F(ProgramNames, DrumNameSetsBelowTheFirstDrumSetAreTakenAsIt)
{
    FakeNames names;
    SetProgramNameSource(&names);
    EXPECT_EQ(FormatDrumName(35, 6), "Acoustic Bass Drum");
    EXPECT_EQ(names.m_nLastSet, 7);
    EXPECT_EQ(FormatDrumName(35, 8), "- 36 -");
    EXPECT_EQ(names.m_nLastSet, 8);
}

TEST_F(ProgramNames, GetProgramNameCutsToTheBuffer)
{
    FakeNames names;
    SetProgramNameSource(&names);
    // Nine bytes hold the eight characters of "Acoustic" and the terminating zero; the result
    // counts only the characters.
    char buffer[9];
    EXPECT_EQ(GetProgramName(0, 0, buffer, sizeof buffer), 8);
    EXPECT_STREQ(buffer, "Acoustic");
    // Unlike the Format functions, this one gives an empty string and 0 when there is no name, not
    // a number in dashes.
    EXPECT_EQ(GetDrumName(7, 36, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
}

} // namespace
