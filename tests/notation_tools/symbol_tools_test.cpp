// The metronome-mark, line-symbol and mark tools on a score object, with the
// Tempo dialog answered by script: what each mode changes, that a tool which
// changes nothing leaves the stave's bytes as they were, and the MIDI refresh
// and notices that follow a change.

#include "edit_mode_scope.h"
#include "editing/edit_mode.h"
#include "scripted_tool_services.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/stave_block.h"
#include "support/recording_midi_link.h"
#include "support/stave_stream_fixture.h"
#include "notation_tools/symbol_tools.h"
#include "notation_tools/tool_dispatch.h"
#include "vovdoc/score_object.h"

#include <cstring>
#include <gtest/gtest.h>

namespace
{

// Where the stave lies on its page; 400 units high, a space of 100.
constexpr int kLeft = 100;
constexpr int kTop = 600;

// A score with one stave in each system, together with the recorders the tools report to. The
// systems lie 1000 units apart on the page, so system 1's stave runs from y 1600 to 2000.
struct ToolScore {
    explicit ToolScore(int systems = 1)
        : store({.systems = systems}), score(store.header, store.context)
    {
        GiveStaffTables(store, 1);
        // Counts down so that system 0 is selected last and cursor 0 is left on it, which is the
        // stave that Writer(), Find() and At() then work on.
        for (int system = systems - 1; system >= 0; --system) {
            EXPECT_TRUE(store.SelectStave(0, 0, 0, system, 0));
            const auto top = static_cast<std::int16_t>(kTop + 1000 * system);
            GetStaveHeader(store.context, 0)->m_rcStaff = {kLeft, top, kLeft + 1200,
                                                           static_cast<std::int16_t>(top + 400)};
        }
        // The Tempo dialog for a new metronome mark is preset from this tempo, and the
        // cancelled-dialog test looks for the 100.
        store.context->m_nTempo = 100;
        store.context->m_nBeatUnit = 4;
    }
    StaveWriter Writer() { return StaveWriter(store.context, 0); }
    std::uint8_t* Stave() { return GetScoreCursor(store.context, 0)->m_pStave; }
    std::vector<std::uint8_t> StaveBytes()
    {
        std::uint8_t* block = Stave();
        return {StaveStreamOf(block), StaveStreamOf(block) + StaveHeaderOf(block)->m_nUsed};
    }
    // The offset of the first record of the tag, -1 when none.
    int Find(const char* tag)
    {
        std::uint8_t* block = Stave();
        // Byte 4 of a record holds its length, so adding it leads to the next record's tag. The
        // walk relies on no record having a length of 0.
        for (int at = 0; at < StaveHeaderOf(block)->m_nUsed; at += StaveStreamOf(block)[at + 4])
            if (std::memcmp(StaveStreamOf(block) + at, tag, 4) == 0)
                return at;
        return -1;
    }
    // Looks the stave up through the cursor at each call, so it follows the latest SelectStave. A
    // pointer it returned earlier does not.
    std::uint8_t* At(int offset) { return StaveStreamOf(Stave()) + offset; }

    TestScore store;
    CScore score;
    RecordingMidiLink midi;
    CScriptedToolServices services;
};

SRect box(int left, int top, int right, int bottom)
{
    return {static_cast<std::int16_t>(left), static_cast<std::int16_t>(top),
            static_cast<std::int16_t>(right), static_cast<std::int16_t>(bottom)};
}

// Copied bytewise because a field at an arbitrary offset in the byte stream need not be aligned
// for a 16-bit access.
void putWord(std::uint8_t* record, int at, int value)
{
    const auto v = static_cast<std::int16_t>(value);
    std::memcpy(record + at, &v, 2);
}

std::int16_t wordAt(const std::uint8_t* record, int at)
{
    std::int16_t v;
    std::memcpy(&v, record + at, 2);
    return v;
}

// A ritenuto line over stave x 100..1000 above the staff.
void ritenuto(StaveWriter& writer)
{
    const int start = writer.Record(OT_RITT, box(100, -300, 1000, -100));
    // The same 7 is written at byte 10 of the end record. The 16 at byte 20 is the subtype that
    // the ritenuto tool itself inserts, so the line counts as one of that tool's kind.
    putWord(writer.At(start), 16, 7);
    putWord(writer.At(start), 18, 2);
    putWord(writer.At(start), 20, 16);
    const int end = writer.Record(OT_RITT_PART);
    putWord(writer.At(end), 8, 900);
    putWord(writer.At(end), 10, 7);
}

// Two chords whose stems are marked, for a line to span.
void markedChords(StaveWriter& writer)
{
    for (int x : {200, 600}) {
        const int chord = writer.Chord(x, {StemPlan{}});
        // The flag goes on the stem record, 24 bytes after the chord, and the chord's own flags
        // are left alone.
        writer.At(chord + 24)[5] |= kObjSelected;
    }
}

// Turns a point relative to the first system's stave into an empty page rectangle: (500, -200)
// becomes (600, 400), which is above the stave's top at 600.
LRect pagePoint(int x, int y)
{
    return {kLeft + x, kTop + y, kLeft + x, kTop + y};
}

constexpr int kRitenutoTool = 16526;
constexpr int kDownBowTool = 16549;
constexpr int kUpBowTool = 16550;

} // namespace

TEST(LineSymbolTool, InsertOnASymbolOfItsKindChangesNothing)
{
    ToolScore s;
    StaveWriter writer = s.Writer();
    // With marked chords present an insert has something to span, as the next test shows, so the 0
    // can only be due to the line already under the point: (500, -200) lies inside its box of
    // 100..1000 by -300..-100.
    markedChords(writer);
    ritenuto(writer);
    const std::vector<std::uint8_t> before = s.StaveBytes();
    const EditModeScope insert(kModeInsert);
    EXPECT_EQ(ToolLineSymbol(s.score, s.services, kRitenutoTool, pagePoint(500, -200)), 0);
    EXPECT_EQ(s.StaveBytes(), before);
    EXPECT_TRUE(s.midi.m_aRefreshedFrom.empty());
}

TEST(LineSymbolTool, InsertSpansTheMarkedChordsAndDeleteRemovesTheLine)
{
    ToolScore s;
    StaveWriter writer = s.Writer();
    markedChords(writer);
    {
        // The scope is closed before the delete mode is set further down, so the two modes never
        // overlap.
        const EditModeScope insert(kModeInsert);
        EXPECT_EQ(ToolLineSymbol(s.score, s.services, kRitenutoTool, pagePoint(500, -200)), 2);
    }
    const int start = s.Find("ritt");
    ASSERT_GE(start, 0);
    EXPECT_GE(s.Find("rit^"), 0) << "with its end part";
    EXPECT_EQ(wordAt(s.At(start), 20), 16) << "the tool's subtype";
    EXPECT_EQ(s.midi.m_aRefreshedFrom.size(), 1u);
    EXPECT_EQ(s.services.m_nTempoNotices, 1) << "a ritenuto changes the tempo";

    // The inserted line's place is read from its record instead of assumed, and the delete click
    // lands 20 units inside its corner. The pointer is not used after the delete, which takes the
    // record out of the stream.
    const auto* box = reinterpret_cast<const VovObject*>(s.At(start));
    const EditModeScope remove(kModeDeleteGroup);
    EXPECT_EQ(ToolLineSymbol(s.score, s.services, kRitenutoTool,
                             pagePoint(box->m_rcBox.left + 20, box->m_rcBox.top + 20)),
              2);
    EXPECT_LT(s.Find("ritt"), 0);
    EXPECT_LT(s.Find("rit^"), 0);

    EXPECT_EQ(ToolLineSymbol(s.score, s.services, 12345, pagePoint(500, -200)), 0)
        << "a tool of no line symbol";
}

TEST(MetronomeTool, ACancelledDialogLeavesTheStaveAsItWas)
{
    ToolScore s;
    StaveWriter writer = s.Writer();
    markedChords(writer);
    const std::vector<std::uint8_t> before = s.StaveBytes();
    s.services.m_Script.ok = false;
    const EditModeScope insert(kModeInsert);
    EXPECT_EQ(ToolMetronomeMark(s.score, s.services, pagePoint(300, -200)), 0);
    EXPECT_EQ(s.StaveBytes(), before);
    ASSERT_EQ(s.services.m_aShown.size(), 1u);
    // Each record handed to the dialog is kept in m_aShown, and its tempo is the word at byte 2.
    EXPECT_EQ(wordAt(s.services.m_aShown[0].data(), 2), 100) << "preset from the score's tempo";
    EXPECT_EQ(s.services.m_nTempoNotices, 0);
    EXPECT_TRUE(s.midi.m_aRefreshedFrom.empty());

    // Assigning a whole new script also puts ok back to its default, so this case differs from the
    // cancelled one.
    s.services.m_Script = TempoScript{.hasRecord = false};
    EXPECT_EQ(ToolMetronomeMark(s.score, s.services, pagePoint(300, -200)), 0);
    EXPECT_EQ(s.StaveBytes(), before) << "a dialog without its record";
}

TEST(MetronomeTool, InsertAndChangeTakeTheDialogsBeatAndTempo)
{
    ToolScore s;
    s.services.m_Script = TempoScript{.noteValue = 3, .dots = 1, .tempo = 72};
    {
        const EditModeScope insert(kModeInsert);
        EXPECT_EQ(ToolMetronomeMark(s.score, s.services, pagePoint(300, -200)), 1);
    }
    const int mark = s.Find("temk");
    ASSERT_GE(mark, 0);
    // The mark's record keeps the note value in byte 16, the dots in byte 17 and the tempo as a
    // word at byte 18, the values scripted above.
    EXPECT_EQ(s.At(mark)[16], 3);
    EXPECT_EQ(s.At(mark)[17], 1);
    EXPECT_EQ(wordAt(s.At(mark), 18), 72);
    EXPECT_EQ(s.services.m_nTempoNotices, 1);
    EXPECT_EQ(s.midi.m_aRefreshedFrom.size(), 1u);

    const auto* box = reinterpret_cast<const VovObject*>(s.At(mark));
    // Worked out once and used for both the change and the delete, so the changed mark must still
    // cover the point 5 units inside the first one's corner.
    const LRect on = pagePoint(box->m_rcBox.left + 5, box->m_rcBox.top + 5);
    s.services.m_Script = TempoScript{.noteValue = 4, .dots = 0, .tempo = 60};
    // EditMetronomeMark gets its mode as an argument, so no mode scope is needed here, unlike for
    // the tool call above.
    EXPECT_EQ(EditMetronomeMark(s.score, s.services, kModeChange, on), 1);
    ASSERT_EQ(s.services.m_aShown.size(), 2u);
    EXPECT_EQ(wordAt(s.services.m_aShown[1].data(), 2), 72) << "the dialog shows the mark";
    EXPECT_EQ(s.At(mark)[16], 4);
    EXPECT_EQ(wordAt(s.At(mark), 18), 60);

    EXPECT_EQ(EditMetronomeMark(s.score, s.services, kModeChange, pagePoint(1100, 300)), 0)
        << "nothing under the point";
    // A delete answers 2, where an insert or a change of the mark answered 1.
    EXPECT_EQ(EditMetronomeMark(s.score, s.services, kModeDeleteGroup, on), 2);
    EXPECT_LT(s.Find("temk"), 0);
}

TEST(MarkTool, InsertChangeAndDeleteABowing)
{
    ToolScore s;
    {
        const EditModeScope insert(kModeInsert);
        EXPECT_EQ(ToolMark(s.score, kDownBowTool, pagePoint(300, -200)), 1);
    }
    const int mark = s.Find("bowg");
    ASSERT_GE(mark, 0);
    EXPECT_EQ(s.At(mark)[16], 0) << "a down bow";
    const auto* box = reinterpret_cast<const VovObject*>(s.At(mark));
    // Taken before the change, and the delete below clicks the same point, so the bowing has to
    // stay under it when it turns from down to up.
    const LRect on = pagePoint(box->m_rcBox.left + 1, box->m_rcBox.top + 1);
    {
        const EditModeScope change(kModeChange);
        EXPECT_EQ(ToolMark(s.score, kUpBowTool, on), 1);
        // The record is searched for again instead of reusing the earlier offset, so the check
        // does not depend on the change leaving it in place.
        EXPECT_EQ(s.At(s.Find("bowg"))[16], 1) << "now an up bow";
        EXPECT_EQ(ToolMark(s.score, kUpBowTool, pagePoint(1100, 300)), 0);
    }
    const EditModeScope remove(kModeDeleteGroup);
    EXPECT_EQ(ToolMark(s.score, kUpBowTool, on), 2);
    EXPECT_LT(s.Find("bowg"), 0);
    EXPECT_EQ(ToolMark(s.score, 1, on), 0) << "a tool of no mark";
}

TEST(SignJournal, LeftOfTheRowsLastSignOrInTheLastSystem)
{
    // This score serves only the last-system check at the end. Each row builds its own, so clefs
    // written for one row cannot affect the next.
    ToolScore s(2);
    ASSERT_TRUE(s.store.SelectStave(0, 0, 0, 0, 0));
    struct Row {
        const char* name;
        bool clef;
        int x; // page x
        bool left;
    } rows[] = {
        {"left of the last clef", true, kLeft + 300, true},
        {"right of the last clef", true, kLeft + 700, false},
        {"no clef in the row", false, kLeft + 300, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ToolScore t(2);
        // Of two systems the first is selected, which keeps the last-system rule out of the rows.
        ASSERT_TRUE(t.store.SelectStave(0, 0, 0, 0, 0));
        if (row.clef) {
            StaveWriter writer = t.Writer();
            writer.Record(OT_CLEF, box(100, 0, 150, 400));
            // The second clef starts at page x 600. A click at 400 is right of the first clef yet
            // left of this one and answers true, while one at 800 answers false, so it is the last
            // clef that counts.
            writer.Record(OT_CLEF, box(500, 0, 550, 400));
        }
        EXPECT_EQ(IsLeftOfLastSign(t.score, 0, row.x, ObjTag("clef")), row.left);
    }
    ASSERT_TRUE(s.store.SelectStave(0, 0, 0, 1, 0));
    // No clef was written here and the x is 800, which would answer false in the first system.
    // Being in the last system is enough for true.
    EXPECT_TRUE(IsLeftOfLastSign(s.score, 0, kLeft + 700, ObjTag("clef"))) << "the last system";
}

namespace
{
// Kept at file scope because the notice callback is a lambda without captures, which cannot reach
// a local counter.
int g_nDrumClefNotices = 0;
} // namespace

TEST(DrumClef, APercussionClefIsRefusedInAPartsSecondSystem)
{
    ToolScore s(2);
    ResetCursor(s.store.context, 0);
    // The cursor's part pointer is followed on the next line, so the part has to be selected
    // first.
    SelectScorePart(s.store.context, 0, 0);
    s.store.context->m_aCursors[0].m_pScorePart->m_Master.m_aEntries[0].m_bPart = 1;
    ToolViewExtras extras;
    extras.pfnDrumClefNotice = [] { ++g_nDrumClefNotices; };
    g_nDrumClefNotices = 0;
    const EditModeScope insert(kModeInsert);
    struct Row {
        const char* szName;
        int nSystem;
        int nAllowed;
    };
    // Neither system holds a clef: the first system alone may take one.
    const Row rows[] = {{"the part's first system", 0, 1}, {"its second system", 1, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szName);
        // Must come before At(0), which resolves through cursor 0 and would otherwise change the
        // start record of the previous row's stave.
        ASSERT_TRUE(s.store.SelectStave(0, 0, 0, row.nSystem, 0));
        // The stave's start record spans its height, which sets the reach.
        reinterpret_cast<VovObject*>(s.At(0))->m_rcBox = box(-9, 0, -8, 400);
        // Half way down the 400-unit stave: y is 800 in the first system and 1800 in the second.
        const SPoint point{kLeft + 3, static_cast<std::int16_t>(kTop + 1000 * row.nSystem + 200)};
        // Starts at 0 in each row, so the 1 expected in the first system must have been set by the
        // call.
        int drum = 0;
        EXPECT_EQ(CheckDrumClef(s.score, kModeInsert, 10, point, drum, extras), row.nAllowed);
        EXPECT_EQ(drum, row.nAllowed);
        // The counter is not reset between rows: it is still 0 after the allowed clef and 1 after
        // the refused one.
        EXPECT_EQ(g_nDrumClefNotices, 1 - row.nAllowed);
    }
    // The clef tool opens no edit and inserts nothing there.
    ASSERT_TRUE(s.store.SelectStave(0, 0, 0, 1, 0));
    const std::vector<std::uint8_t> before = s.StaveBytes();
    // The y of kTop + 1200 is 1800, the same point as in the refused row. This refusal gives a
    // notice as well, which brings the count to 2.
    EXPECT_EQ(OnClefTool(s.score, 16553, kLeft + 3, kTop + 1200, extras), 0);
    EXPECT_EQ(s.StaveBytes(), before);
    EXPECT_EQ(g_nDrumClefNotices, 2);
}
