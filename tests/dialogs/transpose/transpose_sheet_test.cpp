// The Transpose sheet's rules without widgets: key names, which controls
// take input by type, range and part, and what a change of type or part
// brings back.

#include "dialogs/transpose/transpose_sheet.h"

#include <gtest/gtest.h>

namespace
{

// A score of two parts: part 1 (cursor 0's) in D major and the treble
// clef, part 2 in B flat major and the bass clef.
CTransposeSheet sheetOf(int type, int key = 2, int clef = 1)
{
    // Only the fields the tests depend on are filled in; the rest keep the defaults of
    // TransposeSheetChoice. The key and clef arguments default to part 1's own values, so a sheet
    // starts out consistent with the lookups below.
    TransposeSheetChoice choice;
    choice.m_Settings.m_nType = type;
    choice.m_nKey = key;
    choice.m_nClef = clef;
    choice.m_nLastMeasure = 12;
    choice.m_nThrough = 12;
    choice.m_aPartNames = {"Flute", "Bassoon"};
    // The 1 is cursor 0's part. The two lookups answer the key and the clef in force for a part
    // and ignore their first argument. Part 0, All Parts, falls into the else branch and so gets
    // part 1's answers, key 2 and clef 1.
    return CTransposeSheet(
        choice, 1, [](int, int part) { return part == 2 ? -2 : 2; },
        [](int, int part) { return part == 2 ? 2 : 1; });
}

} // namespace

// Keys are counted in sharps when positive and in flats when negative, so 2 is D major or B minor
// and -1 is F major or D minor. The rows include both ends, -7 and 7.
TEST(TransposeSheet, KeyNamesCarryMajorAndMinor)
{
    struct Row {
        int key;
        const char* major;
        const char* minor;
    };
    const Row rows[] = {{-7, "Cb Major", "Ab Minor"}, {-1, "F Major", "D Minor"},
                        {0, "C Major", "A Minor"},    {2, "D Major", "B Minor"},
                        {7, "C# Major", "A# Minor"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(MajorKeyName(row.key), row.major);
        EXPECT_EQ(MinorKeyName(row.key), row.minor);
    }
    // One step past the seven sharps gives an empty name instead of a wrong one.
    EXPECT_EQ(MajorKeyName(8), "");
}

TEST(TransposeSheet, ControlsTakeInputByTypeRangeAndPart)
{
    struct Row {
        const char* name;
        int type;
        int direction;
        int part;
        bool symbols;
        // The flags are listed in the order of the comment above the rows, and the row is compared
        // as a whole, so a new flag in TransposeEnabling has to be added at the same position in
        // each row.
        TransposeEnabling enabling;
    };
    // key names, octaves, move notes, directions, half steps, ask symbol, voice
    const Row rows[] = {
        {"clef", kTransposeClef, kClosest, 1, true, {true, true, false, false, false, true, false}},
        {"key", kTransposeKey, kUp, 0, true, {true, false, true, true, false, true, false}},
        {"key, notes stay", kTransposeKey, kStay, 0, false,
         {true, false, true, false, false, false, false}},
        {"pitch, all parts", kTransposePitch, kClosest, 0, true,
         {false, false, false, false, true, true, false}},
        {"pitch, one part", kTransposePitch, kClosest, 2, false,
         {false, false, false, false, true, false, true}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CTransposeSheet sheet = sheetOf(row.type);
        // Direction and symbols are written straight into the choice, without a setter, so
        // Enabling has to work from the current choice and not from something saved when the sheet
        // was built.
        sheet.Choice().m_Settings.m_nDirection = row.direction;
        sheet.Choice().m_Settings.m_bTransposeSymbols = row.symbols;
        sheet.SetPart(row.part);
        EXPECT_EQ(sheet.Enabling(), row.enabling);
    }
}

TEST(TransposeSheet, TheVoiceIsAllVoicesUnlessOnePartChangesPitch)
{
    CTransposeSheet sheet = sheetOf(kTransposePitch);
    // A voice can be chosen only for a single part under Pitch; with All Parts the voice control
    // is off, so the part has to be set before the voice.
    sheet.SetPart(1);
    sheet.Choice().m_nVoice = 3;
    // Changing the range leaves type and part alone, so the chosen voice 3 must survive it.
    sheet.SetRange(kRangeMeasures);
    EXPECT_EQ(sheet.Choice().m_nVoice, 3);
    sheet.SetType(kTransposeKey);
    EXPECT_EQ(sheet.Choice().m_nVoice, 0);
    EXPECT_EQ(sheet.Choice().m_nPart, 0) << "Key's own part: All Parts";
}

TEST(TransposeSheet, ChangingTypeRemembersEachTypesChoice)
{
    CTransposeSheet sheet = sheetOf(kTransposeKey);
    EXPECT_EQ(sheet.Choice().m_nPart, 0) << "Key starts on All Parts";
    // Chosen while the type is Key, so it belongs to Key's remembered choice and has to return
    // when that type is selected again, whatever Clef does in between.
    sheet.Choice().m_nKey = 4;
    sheet.SetType(kTransposeClef);
    EXPECT_EQ(sheet.Choice().m_nPart, 1) << "Clef works on cursor 0's part";
    EXPECT_EQ(sheet.Choice().m_nKey, 2) << "the key in force comes back for the preview";
    sheet.Choice().m_nClef = 4;
    // Changing the part reads both values again from the lookups: part 2 gives key -2 and clef 2,
    // and the clef 4 chosen for part 1 is dropped.
    sheet.SetPart(2);
    EXPECT_EQ(sheet.Choice().m_nKey, -2);
    EXPECT_EQ(sheet.Choice().m_nClef, 2) << "the part's own clef";
    // Chosen after the change of part, so this is the clef that Clef must remember, together with
    // part 2.
    sheet.Choice().m_nClef = 5;
    sheet.SetType(kTransposeKey);
    EXPECT_EQ(sheet.Choice().m_nKey, 4) << "the key chosen before";
    EXPECT_EQ(sheet.Choice().m_nPart, 0);
    EXPECT_EQ(sheet.Choice().m_nClef, 1) << "the clef in force in All Parts";
    sheet.SetType(kTransposeClef);
    EXPECT_EQ(sheet.Choice().m_nClef, 5) << "the clef chosen before";
    EXPECT_EQ(sheet.Choice().m_nPart, 2) << "with its part";
}

TEST(TransposeSheet, TheRangeMustLieWithinTheScore)
{
    struct Row {
        int from;
        int through;
        bool valid;
    };
    // A range is valid when 1 <= from <= through <= 12. A single measure such as 5..5 counts; 6..5
    // is reversed, 0 lies before the first measure and 13 after the last.
    const Row rows[] = {{1, 12, true}, {5, 5, true}, {6, 5, false}, {0, 5, false}, {3, 13, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.from << ".." << row.through);
        CTransposeSheet sheet = sheetOf(kTransposeKey);
        sheet.Choice().m_nFrom = row.from;
        sheet.Choice().m_nThrough = row.through;
        EXPECT_EQ(sheet.RangeValid(), row.valid);
    }
}
