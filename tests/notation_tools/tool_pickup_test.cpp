// Ctrl+click tool pick-up and the click without a tool, on a system of four
// staves: the tool (with its modifiers) each kind of record names, the
// values it hands to the editor state or the score, Insert mode after every
// known kind, and the clicked record placed again or shown and hidden.

#include "edit_mode_scope.h"
#include "editing/edit_mode.h"
#include "editing/editor_state.h"
#include "editops/system_fixture.h"
#include "store/records/chord_records.h"
#include "store/records/mark_records.h"
#include "store/records/span_records.h"
#include "store/records/staff_records.h"
#include "store/undo_journal.h"
#include "support/recording_midi_link.h"
#include "notation_tools/tool_pickup.h"
#include "vovdoc/score_object.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace
{

// Runs each test on its own system of staves and a score built over that system's header and
// context, so m_System has to stay declared before m_Score. The tool checks belong to the editor
// state behind TheEditorState(), which outlives a test, so they are cleared both before and after
// each one. Tests write a record with record(), poke its bytes, click with pickAt() and then read
// the editor state.
class ToolPickupTest : public ::testing::Test
{
protected:
    ToolPickupTest() : m_Score(m_System.score.header, m_System.score.context)
    {
        m_System.Select(0);
        TheEditorState().ClearToolChecks(true);
    }
    ~ToolPickupTest() override { TheEditorState().ClearToolChecks(true); }

    // A record of the type with its box at (left, 0)..(right, 40) of stave 0.
    std::uint8_t* record(int type, int left, int right)
    {
        m_System.Select(0);
        // Record() gives the record's offset in the stave and At() turns it into an address, so
        // the caller writes straight into the stave's bytes.
        std::uint8_t* bytes =
            m_System.At(m_System.Writer().Record(type, SystemOfStaves::Box(left, right)));
        return bytes;
    }
    int pickAt(int x, int y = SystemOfStaves::kHeight / 2)
    {
        // Writing records may leave another selection behind, so each pick starts from stave 0.
        m_System.Select(0);
        // x and y count from the stave's corner, and the sums turn them into page coordinates:
        // pickAt(110) clicks at kLeft + 110, inside a box of 100 to 130.
        return PickToolFromObject(m_Score, {static_cast<std::int16_t>(SystemOfStaves::kLeft + x),
                                            static_cast<std::int16_t>(200 + y)});
    }
    static bool checked(int tool) { return TheEditorState().Tools().IsChecked(tool); }

    SystemOfStaves m_System;
    CScore m_Score;
    RecordingMidiLink m_Midi;
};

TEST_F(ToolPickupTest, SignsNameTheirTools)
{
    struct Row {
        const char* szName;
        int nType;
        // Each index counts bytes from the start of the record. The three sharps row puts 16 in
        // byte 20 and 3 in byte 21, and expects tool 16485.
        std::vector<std::pair<int, int>> bytes; // index, value
        int nTool;
    };
    const Row rows[] = {
        {"bass clef change", OT_CLEF, {{16, 0x82}}, 16448},
        {"percussion clef", OT_CLEF, {{16, 10}}, 16553},
        {"three sharps", OT_KYSG, {{20, 16}, {21, 3}}, 16485},
        {"two flats", OT_KYSG, {{20, 1}, {21, 2}}, 16491},
        {"6/8", OT_TMSG, {{18, 6}, {19, 8}}, 16481},
        {"cut time", OT_TMSG, {{18, 0}, {19, 2}}, 16475},
        {"right repeat", OT_BARL, {{22, 137}}, 16460},
        {"a barline type only lookups use", OT_BARL, {{22, 144}}, 16456},
        {"coda", OT_REPE, {{16, 8}}, 16471},
        {"presto", OT_TEMP, {{16, 7}}, 16524},
        {"fortissimo", OT_DYNS, {{16, 9}}, 16514},
        {"triplet", OT_TUPL, {{24, 3}, {25, 2}}, 16499},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szName);
        // A new system for each row, hiding the fixture's own, keeps the previous row's record
        // from lying under the same point.
        SystemOfStaves system;
        CScore score(system.score.header, system.score.context);
        system.Select(0);
        std::uint8_t* bytes =
            system.At(system.Writer().Record(row.nType, SystemOfStaves::Box(100, 130)));
        for (const auto& [index, value] : row.bytes)
            bytes[index] = static_cast<std::uint8_t>(value);
        // The row starts outside Insert mode, so the last check can pass only if the pick itself
        // changed the mode.
        EditModeScope mode(kModeDeleteGroup);
        // Without this a tool left from the row before could satisfy the check below.
        TheEditorState().ClearToolChecks(true);
        system.Select(0);
        EXPECT_EQ(PickToolFromObject(score, SystemOfStaves::Point(110)), 1);
        EXPECT_EQ(TheEditorState().GetCurrentTool(), row.nTool);
        // The mask compares only some of the mode word's bits. The 0x10000 that the last test of
        // this file adds to Insert mode is among those left out.
        EXPECT_EQ(EditModeWord() & 0x30bff8, kModeInsert);
    }
}

TEST_F(ToolPickupTest, ValuesNoFixedToolMakesGoToTheEditorState)
{
    EditModeScope mode(kModeInsert);
    std::uint8_t* time = record(OT_TMSG, 100, 130);
    // 6/8 and cut time have tools of their own in the table above. 5/4 has none, so it falls to
    // 16497, and the two numbers travel through the parameters.
    time[18] = 5;
    time[19] = 4;
    EXPECT_EQ(pickAt(110), 1);
    EXPECT_EQ(TheEditorState().GetCurrentTool(), 16497);
    EXPECT_EQ(TheEditorState().Parameters().nTimeNumerator, 5);
    EXPECT_EQ(TheEditorState().Parameters().nTimeDenominator, 4);
    // The parameters outlive this test. The denominator already stands at 4, so this leaves 4/4
    // behind.
    TheEditorState().Parameters().nTimeNumerator = 4;

    std::uint8_t* tuplet = record(OT_TUPL, 200, 230);
    tuplet[24] = 9;
    tuplet[25] = 8;
    // 210 lies in the tuplet's box of 200 to 230 and clear of the time signature's, which ends at
    // 130.
    EXPECT_EQ(pickAt(210, 20), 1);
    EXPECT_EQ(TheEditorState().GetCurrentTool(), 16503);
    EXPECT_EQ(TheEditorState().Parameters().nGroupDivisions, 9);
    EXPECT_EQ(TheEditorState().Parameters().nGroupValue, 8);
    TheEditorState().Parameters().nGroupDivisions = 3;
    TheEditorState().Parameters().nGroupValue = 1;
}

TEST_F(ToolPickupTest, AMultiMeasureRestHandsOnItsCount)
{
    EditModeScope mode(kModeInsert);
    m_System.Select(0);
    StemPlan rest;
    rest.notes.clear();
    // The low seven bits hold the count below the 0x80 flag: 0x80 | 12 is 0x8C, and the pick hands
    // on 12.
    rest.value = 0x80 | 12;
    m_System.Writer().Chord(100, {rest});
    EXPECT_EQ(pickAt(105, 10), 1);
    EXPECT_EQ(TheEditorState().GetCurrentTool(), 16431);
    EXPECT_EQ(TheEditorState().Parameters().nMeasureCount, 12);
    TheEditorState().Parameters().nMeasureCount = 2;
}

TEST_F(ToolPickupTest, ABeamedDottedGraceEighthPicksItsModifiers)
{
    EditModeScope mode(kModeChange);
    m_System.Select(0);
    StemPlan eighth;
    eighth.value = 5;
    const int chord = m_System.Writer().Chord(100, {eighth}, true);
    m_System.Select(0);
    // The first stem record follows its chord record directly, so its offset is the chord's plus
    // the size of ChordRecord.
    auto* stem = reinterpret_cast<StemRecord*>(m_System.At(chord + sizeof(ChordRecord)));
    stem->m_bShape |= kStemBeamed;
    stem->m_bBeams = 0x11;
    stem->m_bDots = 1;
    EXPECT_EQ(pickAt(105, 10), 1);
    // Modifiers are checked beside the note's own tool, so each is looked up by its check and not
    // through GetCurrentTool(), which names a single tool.
    EXPECT_TRUE(checked(16404)) << "Note 1/8";
    EXPECT_TRUE(checked(16411)) << "Middle Beam";
    EXPECT_TRUE(checked(16432)) << "Dot";
    EXPECT_TRUE(checked(16413)) << "Grace Note";
    EXPECT_EQ(EditModeWord() & 0x30bff8, kModeInsert);
}

TEST_F(ToolPickupTest, InsideAChordsStemBoxNothingIsPickedButInsertModeComes)
{
    EditModeScope mode(kModeDeleteGroup);
    // A tool is chosen beforehand so that the test can tell "left alone" from "cleared": 16403
    // must still be current after the click.
    TheEditorState().SelectTool(16403);
    m_System.Select(0);
    m_System.Writer().Chord(100, {StemPlan{}});
    // The chord's box is wider than its stem's: right of the stem, no dots.
    EXPECT_EQ(pickAt(111, 5), 1);
    EXPECT_EQ(TheEditorState().GetCurrentTool(), 16403);
    EXPECT_FALSE(checked(16432));
    EXPECT_EQ(EditModeWord() & 0x30bff8, kModeInsert);
}

TEST_F(ToolPickupTest, AChordDiagramBecomesTheNextOneInserted)
{
    EditModeScope mode(kModeInsert);
    std::uint8_t* diagram = record(OT_GUCH, 100, 160);
    // The byte sets this diagram apart, and the comparison below covers the whole record, not just
    // this byte.
    diagram[20] = 0x5A;
    EXPECT_EQ(pickAt(110), 1);
    EXPECT_EQ(TheEditorState().GetCurrentTool(), 16531);
    EXPECT_EQ(std::memcmp(&m_Score.DefaultChord(), diagram, sizeof(ChordDiagramRecord)), 0);
}

TEST_F(ToolPickupTest, EmptySpacePicksNothingAndKeepsTheMode)
{
    EditModeScope mode(kModeDeleteGroup);
    EXPECT_EQ(pickAt(300), 0);
    EXPECT_EQ(EditModeWord() & 0x30bff8, kModeDeleteGroup);
}

TEST_F(ToolPickupTest, ValuesTheDialogsWouldRefuseAreNotKept)
{
    // A damaged file's zeros: the tool is picked, the parameters stay.
    struct Row {
        const char* szName;
        int nType;
        std::vector<std::pair<int, int>> bytes;
        int nTool;
    };
    // The row of 0 beats uses 3 below, because 0 over 2 is the cut time of the first table and has
    // its own tool.
    const Row rows[] = {
        {"a time signature over 0", OT_TMSG, {{18, 5}, {19, 0}}, 16497},
        {"a time signature of 0 beats", OT_TMSG, {{18, 0}, {19, 3}}, 16497},
        {"a time signature over 65", OT_TMSG, {{18, 5}, {19, 65}}, 16497},
        {"a tuplet of 0", OT_TUPL, {{24, 0}, {25, 8}}, 16503},
        {"a tuplet in the time of 0", OT_TUPL, {{24, 9}, {25, 0}}, 16503},
    };
    // This has to be a copy: a reference would follow the live parameters and compare them with
    // themselves.
    const ToolParameters before = TheEditorState().Parameters();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szName);
        SystemOfStaves system;
        CScore score(system.score.header, system.score.context);
        system.Select(0);
        std::uint8_t* bytes =
            system.At(system.Writer().Record(row.nType, SystemOfStaves::Box(100, 130)));
        for (const auto& [index, value] : row.bytes)
            bytes[index] = static_cast<std::uint8_t>(value);
        EditModeScope mode(kModeInsert);
        system.Select(0);
        EXPECT_EQ(PickToolFromObject(score, SystemOfStaves::Point(110)), 1);
        EXPECT_EQ(TheEditorState().GetCurrentTool(), row.nTool);
        const ToolParameters after = TheEditorState().Parameters();
        // A refused pair is dropped whole. In 5 over 0 the 5 would be acceptable alone, yet the
        // numerator must not change either.
        EXPECT_EQ(after.nTimeNumerator, before.nTimeNumerator);
        EXPECT_EQ(after.nTimeDenominator, before.nTimeDenominator);
        EXPECT_EQ(after.nGroupDivisions, before.nGroupDivisions);
        EXPECT_EQ(after.nGroupValue, before.nGroupValue);
    }
    // A multi-measure rest of 0 measures.
    EditModeScope mode(kModeInsert);
    m_System.Select(0);
    StemPlan rest;
    rest.notes.clear();
    // The rest flag with a count of 0 in the low seven bits.
    rest.value = 0x80;
    m_System.Writer().Chord(100, {rest});
    EXPECT_EQ(pickAt(105, 10), 1);
    EXPECT_EQ(TheEditorState().GetCurrentTool(), 16431);
    EXPECT_EQ(TheEditorState().Parameters().nMeasureCount, before.nMeasureCount);
}

TEST_F(ToolPickupTest, AClickWithoutAToolPutsAClefBackOrHidesIt)
{
    // The box is only 2 wide, so the wider box checked after the click shows that the clef was
    // really placed again.
    std::uint8_t* clef = record(OT_CLEF, 150, 152);
    clef[16] = 2;
    // Undo is switched on after the clef is written, so the journal starts empty and its oldest
    // step leads back to the bytes copied next.
    EnableUndo(m_System.score.header, 1);
    const std::vector<std::uint8_t> original = m_System.Stream(0);
    const SPoint point = SystemOfStaves::Point(151);
    {
        EditModeScope mode(kModeInsert);
        EXPECT_EQ(OnClickWithoutTool(m_Score, point, false), -1) << "the press has ended";
        EXPECT_EQ(CanUndo(m_System.score.header), 0);
        m_System.Select(0);
        EXPECT_EQ(OnClickWithoutTool(m_Score, point, true), 4);
    }
    const std::vector<int> clefs = m_System.Offsets(0, OT_CLEF);
    const VovObject* placed = m_System.Object(clefs.back());
    EXPECT_GT(placed->m_rcBox.right - placed->m_rcBox.left, 2) << "the clef's glyph box";
    const std::vector<std::uint8_t> replaced = m_System.Stream(0);
    m_System.Select(0);
    // The extra 0x10000 bit turns the same click from placing the clef again into toggling its
    // flag.
    EditModeScope hidden(kModeInsert | 0x10000);
    // The flags are read out before the click because placed points at the live record.
    const int before = placed->m_bFlags;
    EXPECT_EQ(OnClickWithoutTool(m_Score, point, true), 4);
    EXPECT_NE(m_System.Object(clefs.back())->m_bFlags, before) << "hidden bit toggled";
    // The toggle and the re-place are each one undo step.
    ASSERT_NE(Undo(m_System.score.header, nullptr), 0);
    // Undo runs newest first: the toggle goes back to the replaced clef, and the second undo to
    // the narrow one.
    EXPECT_EQ(m_System.Stream(0), replaced);
    ASSERT_NE(Undo(m_System.score.header, nullptr), 0);
    EXPECT_EQ(m_System.Stream(0), original);
    m_System.Select(0);
    EXPECT_EQ(OnClickWithoutTool(m_Score, SystemOfStaves::Point(300), true), 0);
}

} // namespace
