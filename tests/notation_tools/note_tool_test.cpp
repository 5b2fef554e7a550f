// The note and rest tools on a score object: where the stem points and what
// its flag and beam bytes hold for each click, where the head lands, that
// every gesture is one journal step whose undo gives the stave back, that a
// refused click leaves neither bytes nor a journal step, and that a new note
// sounds once when the tone option is on.

#include "editing/edit_mode.h"
#include "editing/editor_state.h"
#include "notation_tools/note_head_tools.h"
#include "notation_tools/note_tool.h"
#include "notation_tools/tool_dispatch.h"
#include "platform/vov_document_block.h"
#include "scripted_tool_services.h"
#include "store/object_stream.h"
#include "store/records/chord_records.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/stave_block.h"
#include "store/undo_journal.h"
#include "support/edit_mode_scope.h"
#include "support/recording_midi_link.h"
#include "support/stave_stream_fixture.h"
#include "vovdoc/score_object.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{

// The stave's place on its page: a five-line staff 80 high (a space of 20,
// half-spaces of 10), its top line at y 600.
constexpr int kEntryStaveLeft = 100;
constexpr int kEntryStaveTop = 600;
constexpr int kEntryStaveHeight = 80;
constexpr int kEntryHalfSpace = kEntryStaveHeight / 8;
// Where the clicks go: an empty stretch of the stave.
constexpr int kEntryClickX = kEntryStaveLeft + 400;

// The y of a staff position code: 136 the top line, one half-space a step.
int entryY(int code)
{
    // Codes grow upwards while y grows downwards: code 132 gives 600 + 4 * 10 = 640, the middle
    // line, and 128 gives 680, the bottom line. Codes above 136 land above the staff.
    return kEntryStaveTop + (136 - code) * kEntryHalfSpace;
}

// One empty stave of a system, undo on.
struct EntryScore {
    // The score is built from the store's header and context, so the store has to be declared
    // before it. The defaults give a five-line staff in a score of one system with one stave.
    explicit EntryScore(int lines = 5, int systems = 1, int staves = 1)
        : store(ScoreShape{1, 1, systems, staves, true}), score(store.header, store.context)
    {
        GiveStaffTables(store, staves);
        // Every system's stave stands at the same place; cursor 0 ends on the
        // first.
        for (int system = systems - 1; system >= 0; --system) {
            EXPECT_TRUE(store.SelectStave(0, 0, 0, system, 0));
            *GetSystemRect(store.context, 0) = {0, kEntryStaveTop - 200, 2400,
                                                kEntryStaveTop + 300};
            // The boxes of the stave's records are measured from this rectangle's top left corner,
            // so the tests add kEntryStaveLeft and kEntryStaveTop to a box to get a page point
            // they can click.
            GetStaveHeader(store.context, 0)->m_rcStaff = {kEntryStaveLeft, kEntryStaveTop,
                                                           kEntryStaveLeft + 2000,
                                                           kEntryStaveTop + kEntryStaveHeight};
        }
        // Another line count needs a staff type of the score's own: type 0 gets the count, and the
        // stave's table entry is pointed at it. The five-line case leaves the tables as
        // GiveStaffTables made them.
        if (lines != 5) {
            SystemStaffTable* table = GetStaffTable(store.context, 0);
            table->m_aEntries[0].m_bTemplate = 1;
            StaffTypeTable* types = GetScoreContextHeader(store.context);
            types->m_nCount = 1;
            types->m_aTypes[0].m_nLineCount = static_cast<std::int16_t>(lines);
            table->m_aEntries[0].m_bStaffType = 0;
        }
        // Undo goes on once the layout stands. The tests of refused clicks count on CanUndo being
        // 0 for a fresh score.
        EnableUndo(store.header, 1);
        // The store finds heads through the score object of the version.
        m_PreviousLookup =
            SetScoreHostLookup([this](ScoreContext*) -> IScoreHost* { return &score; });
    }
    // The installed lookup holds a pointer to this object, so it must be gone before the members
    // are destroyed.
    ~EntryScore() { SetScoreHostLookup(m_PreviousLookup); }
    // A copy would put the previous lookup back a second time, while the installed one still
    // pointed at the first object.
    EntryScore(const EntryScore&) = delete;
    EntryScore& operator=(const EntryScore&) = delete;
    // Copies the used part of the stave's stream, so a snapshot outlives later edits. It reads
    // whichever stave cursor 0 is on: a test with several systems has to select the stave first.
    // The block's header is not part of the comparison.
    std::vector<std::uint8_t> StaveBytes()
    {
        std::uint8_t* block = GetScoreCursor(store.context, 0)->m_pStave;
        return {StaveStreamOf(block), StaveStreamOf(block) + StaveHeaderOf(block)->m_nUsed};
    }
    // The first record of the tag, null when there is none.
    std::uint8_t* Find(const char* tag, int skip = 0)
    {
        // The result points into the live stream, so look a record up again after an edit, which
        // may move or remove it.
        std::uint8_t* stream = StaveStreamOf(GetScoreCursor(store.context, 0)->m_pStave);
        const int used = StaveHeaderOf(GetScoreCursor(store.context, 0)->m_pStave)->m_nUsed;
        for (int at = 0; at < used;) {
            std::uint8_t* record = stream + at;
            // The count goes down on matching records alone, because the tag is tested first. With
            // skip 1 the first match lowers it to 0 and the second one is returned.
            if (HasTag(record, tag) && skip-- == 0)
                return record;
            const int length = GetObjectSize(record);
            // A record without a positive length would keep the walk on the same spot for ever, so
            // the search ends there and gives null.
            if (length <= 0)
                break;
            at += length;
        }
        return nullptr;
    }
    // A press without a drag: both corners of the rectangle are the same point. The result is what
    // DispatchTool gives, which the tests expect to be 0 for a refused click, 3 for an entered
    // note or rest and 2 for a mark set on an existing one.
    int Click(int tool, int x, int y, bool right = false)
    {
        ToolViewExtras extras;
        extras.bRightButton = right;
        // The dispatcher works on this object's run modes, so a test can see whether a gesture
        // left a bit behind.
        extras.pRunModes = &runModes;
        LRect rect{x, y, x, y};
        return DispatchTool(score, tool, rect, extras);
    }

    TestScore store;
    CScore score;
    RecordingMidiLink midi;
    std::uint32_t runModes = 0;

private:
    ScoreHostLookup m_PreviousLookup;
};

} // namespace

TEST(NoteTool, EachClickShapesTheStemItsWay)
{
    struct Row {
        const char* szName;
        int nTool;
        std::uint32_t dwOptions; // Flip Stem
        int nCode;
        bool bRight;
        int nFlags; // low nibble of byte 18
        int nBeams; // byte 20
    };
    // In the low nibble 0x04 stands for a stem down and 0x08 for a stem up, with 0x01 beside
    // either when there is no beam. The middle line, 132, is the lowest position that points down
    // by itself. The right button and Flip Stem each turn the stem, so both together cancel out.
    const Row rows[] = {
        {"a quarter on the middle line points down", 16403, 0, 132, false, 0x05, 0},
        {"half a space lower, up", 16403, 0, 131, false, 0x09, 0},
        {"the right button turns it", 16403, 0, 132, true, 0x09, 0},
        {"Flip Stem turns it back", 16403, 0x1, 132, true, 0x05, 0},
        {"Flip Stem alone turns it", 16403, 0x1, 131, false, 0x05, 0},
        // The flag count (0x01) is kept only on beamed stems.
        {"an eighth up with its flag", 16404, 0, 130, false, 0x09, 0},
        {"an eighth down with its flag", 16404, 0, 134, false, 0x05, 0},
        {"a whole note has no stem flags", 16401, 0, 132, false, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szName);
        // A fresh score for each row makes the first stem and head found the ones this click
        // entered.
        EntryScore s;
        // The Flip Stem option is a bit of the same word as the edit mode, so it is joined to it
        // here.
        CEditModeScope mode(kModeInsert | row.dwOptions);
        ASSERT_EQ(s.Click(row.nTool, kEntryClickX, entryY(row.nCode), row.bRight), 3);
        const std::uint8_t* stem = s.Find("stem");
        ASSERT_NE(stem, nullptr);
        EXPECT_EQ(stem[18] & 0x0F, row.nFlags);
        EXPECT_EQ(stem[20], row.nBeams);
        const std::uint8_t* head = s.Find("not~");
        ASSERT_NE(head, nullptr);
        EXPECT_EQ(head[9], row.nCode);
    }
}

// Calls ShapeNoteStem directly and leaves the store out. The low nibble of the beam byte counts
// beams to the right and the high nibble those to the left: an eighth gives 0x01 or 0x10, both
// sides 0x11, and a sixteenth to the right 0x02. With beams in force the flags hold 0x02 in place
// of 0x01, so up is 0x0A and down 0x06.
TEST(NoteTool, TheBeamToolsGiveTheStemsBeamBits)
{
    struct Row {
        const char* szName;
        int nTool;
        std::vector<int> modifiers;
        std::uint32_t dwMode;
        int nCode;
        bool bRight;
        int nFlags;
        int nBeams;
    };
    // The shape alone: the store keeps the beam counts only on beamed stems
    // that find a beam to join.
    const Row rows[] = {
        {"an eighth under Middle Beam, up",
         16404,
         {16411, 16412},
         kModeInsert,
         130,
         false,
         0x0A,
         0x11},
        {"an eighth under Middle Beam, down",
         16404,
         {16411, 16412},
         kModeInsert,
         134,
         false,
         0x06,
         0x11},
        {"a sixteenth under Right Beam",
         16405,
         {16410, 16412},
         kModeInsert,
         130,
         false,
         0x0A,
         0x02},
        {"an eighth under Left Beam", 16404, {16412}, kModeInsert, 130, false, 0x0A, 0x10},
        {"Left Beam in Change takes both sides",
         16404,
         {16412},
         kModeChange,
         130,
         false,
         0x0A,
         0x11},
        {"the beams count only while enabled", 16404, {16411}, kModeInsert, 130, false, 0x09, 0x01},
        {"a half note under Middle Beam takes the mask",
         16402,
         {16411, 16412},
         kModeInsert,
         130,
         false,
         0x0A,
         0xFF},
        {"a one-line staff: down only with the right button",
         16403,
         {},
         kModeInsert,
         120,
         true,
         0x05,
         0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szName);
        NoteModifiers modifiers;
        // Tool 16412 switches the beams on and also sets the left side. A row with 16410 and 16412
        // therefore has right and left both set, yet expects 0x02: the right side wins. A row with
        // 16411 and no 16412 leaves the beams disabled.
        for (int id : row.modifiers) {
            modifiers.bBeamsEnabled |= id == 16412;
            modifiers.bRightBeam |= id == 16410;
            modifiers.bMiddleBeam |= id == 16411;
            modifiers.bLeftBeam |= id == 16412;
        }
        // Code 120 doubles as the sign of the one-line row. A five-line row added with that code
        // would be shaped as if on a one-line staff.
        const bool lineOnly = row.nCode == 120;
        const NoteStemShape shape =
            ShapeNoteStem(row.nTool, row.dwMode, modifiers, row.nCode, row.bRight, false, lineOnly);
        EXPECT_EQ(shape.nFlags, row.nFlags);
        EXPECT_EQ(shape.nBeams, row.nBeams);
    }
}

TEST(NoteTool, HeadsLandWhereClickedAndEachGestureUndoesAlone)
{
    // C4 .. C5 on a treble staff: a ledger line below the bottom line up to
    // the third space.
    EntryScore s;
    CEditModeScope mode(kModeInsert);
    std::vector<std::vector<std::uint8_t>> before;
    int x = kEntryClickX;
    // Steps of 120 across keep the eight notes apart, so each click makes a stem of its own
    // instead of joining the chord before it.
    for (int code = 126; code <= 133; ++code, x += 120) {
        SCOPED_TRACE(code);
        // Entry n holds the stave as it was after n clicks, the first being the empty stave.
        before.push_back(s.StaveBytes());
        ASSERT_EQ(s.Click(16403, x, entryY(code)), 3);
        // The gesture must clear the run mode bits it sets, or the next click would start in a
        // leftover state.
        EXPECT_EQ(s.runModes, 0u);
    }
    // Records stand in the stream from left to right, so the nth head is the one entered by the
    // nth click.
    for (int n = 0; n < 8; ++n) {
        const std::uint8_t* head = s.Find("not~", n);
        ASSERT_NE(head, nullptr);
        EXPECT_EQ(head[9], 126 + n);
    }
    // Walking the snapshots backwards pairs each undo with the state before the click it takes
    // back. A click that had journaled two steps would fail at its own comparison.
    for (auto it = before.rbegin(); it != before.rend(); ++it) {
        ASSERT_NE(Undo(s.store.header, nullptr), 0);
        EXPECT_EQ(s.StaveBytes(), *it);
    }
    // Eight undos for eight clicks use up the journal, which shows that no click left an extra
    // step.
    EXPECT_EQ(CanUndo(s.store.header), 0);
}

TEST(NoteTool, ARefusedClickLeavesNoTrace)
{
    struct Row {
        const char* szName;
        int nLines;
        int nTool;
        std::uint32_t dwMode;
        int nY;
    };
    // The two far clicks fall at y 480 and y 800, codes 148 and 116. On the one-line staff y 610
    // is code 135, half a space off its line. The last two rows find an empty stave, so there is
    // no stem to change or delete.
    const Row rows[] = {
        {"twelve half-spaces above the top line", 5, 16403, kModeInsert,
         kEntryStaveTop - 12 * kEntryHalfSpace},
        {"twelve half-spaces below the bottom line", 5, 16403, kModeInsert,
         kEntryStaveTop + kEntryStaveHeight + 12 * kEntryHalfSpace},
        {"a one-line staff between lines", 1, 16403, kModeInsert, kEntryStaveTop + kEntryHalfSpace},
        {"change with no stem there", 5, 16404, kModeChange, entryY(132)},
        {"delete with no stem there", 5, 16404, kModeDeleteGroup, entryY(132)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szName);
        EntryScore s(row.nLines);
        // The snapshot is taken before the click, so even a change that kept the stream's length
        // would show.
        const std::vector<std::uint8_t> stave = s.StaveBytes();
        CEditModeScope mode(row.dwMode);
        EXPECT_EQ(s.Click(row.nTool, kEntryClickX, row.nY), 0);
        EXPECT_EQ(s.StaveBytes(), stave);
        EXPECT_EQ(CanUndo(s.store.header), 0);
        EXPECT_EQ(s.runModes, 0u);
    }
}

TEST(NoteTool, AOneLineStaffTakesNotesOnItsLine)
{
    EntryScore s(1);
    CEditModeScope mode(kModeInsert);
    // The single line lies at the top of the stave's rectangle. A click at y 600 is code 136 and
    // is taken, while one half-space lower is refused.
    ASSERT_EQ(s.Click(16403, kEntryClickX, kEntryStaveTop), 3);
    const std::uint8_t* head = s.Find("not~");
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head[9], 136);
}

TEST(NoteTool, AWholeRestHangsFromTheSecondLine)
{
    // Codes 124 and 140 lie below and above the staff, 132 on its middle line. The height of the
    // click must not matter for a whole rest.
    for (const int code : {124, 132, 140}) {
        SCOPED_TRACE(code);
        EntryScore s;
        CEditModeScope mode(kModeInsert);
        ASSERT_EQ(s.Click(16423, kEntryClickX, entryY(code)), 3);
        const auto* stem = reinterpret_cast<const StemRecord*>(s.Find("stem"));
        ASSERT_NE(stem, nullptr);
        // A rest is kept as a stem record without heads, so the count is what tells it from a
        // note.
        EXPECT_EQ(StemNoteCount(*stem), 0);
        // A quarter of the staff's height is 20, one space below the top line: the second line,
        // measured from the top of the stave.
        EXPECT_EQ(stem->m_Header.m_rcBox.top, kEntryStaveHeight / 4);
    }
}

TEST(NoteTool, DeleteAndChangeWorkOnTheStemUnderTheClick)
{
    EntryScore s;
    {
        CEditModeScope mode(kModeInsert);
        ASSERT_EQ(s.Click(16403, kEntryClickX, entryY(130)), 3);
    }
    const auto* stem = reinterpret_cast<const StemRecord*>(s.Find("stem"));
    ASSERT_NE(stem, nullptr);
    // The box is copied because the clicks below rewrite the stream that the stem pointer looks
    // into.
    const SRect box = stem->m_Header.m_rcBox;
    // The centre of the box, moved from stave to page coordinates, gives a point that surely lies
    // on the stem's record.
    const int x = kEntryStaveLeft + (box.left + box.right) / 2;
    const int y = kEntryStaveTop + (box.top + box.bottom) / 2;
    {
        CEditModeScope mode(kModeChange);
        ASSERT_EQ(s.Click(16402, x, y), 3);
        // Byte 16 holds the stem's note value. The half note tool leaves 3 there, and the stem
        // stays where it was.
        EXPECT_EQ(s.Find("stem")[16], 3);
    }
    const std::vector<std::uint8_t> changed = s.StaveBytes();
    {
        CEditModeScope mode(kModeDeleteGroup);
        // Delete is aimed by the point: it takes the stem under the click, here one the same tool
        // has just changed.
        ASSERT_EQ(s.Click(16402, x, y), 3);
        EXPECT_EQ(s.Find("stem"), nullptr);
    }
    ASSERT_NE(Undo(s.store.header, nullptr), 0);
    EXPECT_EQ(s.StaveBytes(), changed);
}

TEST(NoteTool, WithTheToneOptionANewNoteSoundsOnce)
{
    // The option word is shared by the whole program, so the value found here is put back at the
    // end for the tests that follow.
    const std::uint16_t saved = g_VovDocBlock.OptionWord1();
    for (const bool tone : {false, true}) {
        SCOPED_TRACE(tone);
        // Both passes start from the saved word and differ in the tone bit alone. The bit
        // operations give an int, hence the cast back to the word's width.
        g_VovDocBlock.SetOptionWord1(static_cast<std::uint16_t>(
            tone ? saved | kDocOpt1InsertTone : saved & ~kDocOpt1InsertTone));
        EntryScore s;
        // The store asks the score object of the version it edits.
        const ScoreHostLookup previous =
            SetScoreHostLookup([&](ScoreContext*) -> IScoreHost* { return &s.score; });
        CEditModeScope mode(kModeInsert);
        ToolViewExtras extras;
        extras.pRunModes = &s.runModes;
        LRect rect{kEntryClickX, entryY(130), kEntryClickX, entryY(130)};
        // This enters the note without going through DispatchTool, and its result is 1 where the
        // dispatcher reports 3 for the same gesture.
        ASSERT_EQ(ApplyToolAt(s.score, 16403, rect, extras), 1);
        // Put back before the score goes out of scope: its destructor then restores the lookup
        // that stood before it.
        SetScoreHostLookup(previous);
        // One conversion of the stave for the gesture, after the refresh was
        // held off around the edit.
        EXPECT_EQ(s.midi.m_aRefreshedFrom.size(), 1u);
        // The link is switched off before the edit and on again after it. Another order, or a
        // missing second switch, would leave playback out of step with the score.
        EXPECT_EQ(s.midi.m_aSyncSwitches, (std::vector<bool>{false, true}));
        const std::uint8_t* head = s.Find("not~");
        ASSERT_NE(head, nullptr);
        // Bit 0 of the head's byte 15 marks a note that is to sound. It follows the option, so
        // without the option the note is entered silently.
        EXPECT_EQ((head[15] & 1) != 0, tone);
        // The run mode bit and the score's tone switch belong to the gesture and have to be off
        // again when it returns, in both passes.
        EXPECT_EQ(s.runModes & kRunModeMouseNoteEntry, 0u);
        EXPECT_FALSE(s.score.IsInsertToneOn());
    }
    g_VovDocBlock.SetOptionWord1(saved);
}

TEST(NoteTool, RevertPutsTheStaveBackAndLeavesNoStep)
{
    EntryScore s;
    const std::vector<std::uint8_t> stave = s.StaveBytes();
    {
        CUndoableEdit edit(s.score, 512);
        // The edit object is opened first, so the old bytes are kept before this direct change to
        // the stream.
        GetObjectStream(s.store.context, 0)[0] ^= 0x01;
        // Proves that the change took hold. Without this the comparison after Revert would pass on
        // a stave that had never been altered.
        ASSERT_NE(s.StaveBytes(), stave);
        edit.Revert();
    }
    EXPECT_EQ(s.StaveBytes(), stave);
    EXPECT_EQ(CanUndo(s.store.header), 0);
    // A reverted edit must not come back through redo, as an undone one could.
    EXPECT_EQ(CanRedo(s.store.header), 0);
}

TEST(NoteTool, EighthsUnderTheBeamToolsMakeOneGroup)
{
    EntryScore s;
    CEditModeScope mode(kModeInsert);
    // The modifiers come from the shared editor state here, not from arguments, so the order
    // counts: the note tool first, then the beam tool each click is to obey.
    CEditorState& editor = TheEditorState();
    editor.SelectTool(16404);
    editor.SelectTool(tool_id::kRightBeam);
    ASSERT_EQ(s.Click(16404, kEntryClickX, entryY(130)), 3);
    // The second eighth looks to the left for its partner. The first was entered with its beam
    // open to the right, so the two meet and form a group.
    editor.SelectTool(tool_id::kLeftBeam);
    ASSERT_EQ(s.Click(16404, kEntryClickX + 120, entryY(131)), 3);
    const std::uint8_t* first = s.Find("stem");
    const std::uint8_t* second = s.Find("stem", 1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first[18] & 0x0F, 0x0A);
    // The first stem keeps one beam to the right, 0x01, and the second one to the left, 0x10. The
    // counts survive in the store because each stem found the other.
    EXPECT_EQ(first[20], 0x01);
    EXPECT_EQ(second[20], 0x10);
    EXPECT_NE(s.Find("beam"), nullptr);
}

TEST(NoteTool, AGlissandoIsLinkedAndUnlinkedAsOneUndoStepEach)
{
    EntryScore s;
    {
        CEditModeScope mode(kModeInsert);
        ASSERT_EQ(s.Click(16403, kEntryClickX, entryY(130)), 3);
        ASSERT_EQ(s.Click(16403, kEntryClickX + 200, entryY(134)), 3);
    }
    // Reads the stem's box afresh at each call and gives its centre as a page point.
    const auto stemPoint = [&](int n) {
        const auto* stem = reinterpret_cast<const StemRecord*>(s.Find("stem", n));
        const SRect& box = stem->m_Header.m_rcBox;
        return SPoint{kEntryStaveLeft + (box.left + box.right) / 2,
                      kEntryStaveTop + (box.top + box.bottom) / 2};
    };
    const std::vector<std::uint8_t> unlinked = s.StaveBytes();
    // Worked out once, before the edits. The link leaves the stem in reach of this point, so the
    // removal can use it too.
    const SPoint first = stemPoint(0);
    {
        CEditModeScope mode(kModeInsert);
        ASSERT_EQ(s.Click(16557, first.x, first.y), 2);
    }
    // One click on the first stem marks both ends: 0x80 where the glissando starts and 0xC0 on the
    // next stem, where it ends.
    EXPECT_EQ(s.Find("stem", 0)[28], 0x80);
    EXPECT_EQ(s.Find("stem", 1)[28], 0xC0);
    const std::vector<std::uint8_t> linked = s.StaveBytes();
    {
        CEditModeScope mode(kModeDeleteGroup);
        ASSERT_EQ(s.Click(16557, first.x, first.y), 2);
    }
    // Removal from the starting stem has to clear the far end as well, or the second stem would
    // point back to a glissando that is gone.
    EXPECT_EQ(s.Find("stem", 0)[28], 0);
    EXPECT_EQ(s.Find("stem", 1)[28], 0);
    // The removal is undone like any edit, then the link.
    ASSERT_NE(Undo(s.store.header, nullptr), 0);
    EXPECT_EQ(s.StaveBytes(), linked);
    ASSERT_NE(Undo(s.store.header, nullptr), 0);
    EXPECT_EQ(s.StaveBytes(), unlinked);
}

namespace
{

// A quarter entered at the staff position; the page point over its stem's
// middle, at the height of `code`.
SPoint quarterAt(EntryScore& s, int code, int x = kEntryClickX)
{
    {
        // The inner scope ends Insert before the function returns, so the caller can set a mode of
        // its own.
        CEditModeScope mode(kModeInsert);
        EXPECT_EQ(s.Click(16403, x, entryY(code)), 3);
    }
    // Takes the first stem of the stave, which is the new quarter as long as the stave was empty
    // before. The tests call it on an empty stave.
    const auto* stem = reinterpret_cast<const StemRecord*>(s.Find("stem"));
    const SRect& box = stem->m_Header.m_rcBox;
    // The x is the middle of the stem's box but the y is the head's own height. Callers keep the x
    // and change the height to click elsewhere on the same chord.
    return {kEntryStaveLeft + (box.left + box.right) / 2, entryY(code)};
}

int dragHead(EntryScore& s, SPoint from, SPoint to)
{
    ToolViewExtras extras;
    extras.pRunModes = &s.runModes;
    // The start goes into the first corner and the end into the second, unsorted, so a drag
    // upwards keeps its direction. Equal points make a plain click.
    LRect rect{from.x, from.y, to.x, to.y};
    return DispatchTool(s.score, tool_id::kCluster, rect, extras);
}

std::vector<int> headCodes(EntryScore& s)
{
    std::vector<int> codes;
    // The codes come in stream order. Each lookup walks the stave from its start, and the first
    // null ends the list.
    for (int n = 0; s.Find("not~", n) != nullptr; ++n)
        codes.push_back(s.Find("not~", n)[9]);
    return codes;
}

} // namespace

TEST(NoteHeadTool, ClusterAddsMovesAndDeletesHeadsOneStepEach)
{
    EntryScore s;
    const SPoint point = quarterAt(s, 130);
    const std::vector<std::uint8_t> one = s.StaveBytes();
    // Straight above the quarter's head, so the click meets the same stem and adds to its chord.
    const SPoint added{point.x, entryY(134)};
    {
        CEditModeScope mode(kModeInsert);
        ASSERT_EQ(dragHead(s, added, added), 2);
    }
    // Heads stand from the highest down in the stream, whatever the order they were entered in:
    // 134 comes before the older 130.
    EXPECT_EQ(headCodes(s), (std::vector<int>{134, 130}));
    EXPECT_EQ(StemNoteCount(*reinterpret_cast<const StemRecord*>(s.Find("stem"))), 2);
    const std::vector<std::uint8_t> two = s.StaveBytes();
    {
        // A drag from the lower head to a space lower moves it there.
        CEditModeScope mode(kModeChange);
        // The drag starts on the head at 130 and ends at the height of 127. The upper head at 134
        // must stay untouched.
        ASSERT_EQ(dragHead(s, point, {point.x, entryY(127)}), 2);
        EXPECT_EQ(s.runModes, 0u);
    }
    EXPECT_EQ(headCodes(s), (std::vector<int>{134, 127}));
    EXPECT_EQ(s.Find("vrte")[5] & kObjSelected, 0) << "the chord's mark is as it was";
    {
        CEditModeScope mode(kModeDeleteGroup);
        // The point at 134 selects the upper head alone, so the stem remains with the moved head
        // at 127.
        ASSERT_EQ(dragHead(s, added, added), 2);
    }
    EXPECT_EQ(headCodes(s), (std::vector<int>{127}));
    // Undo takes back the deletion and the move, then the added head.
    ASSERT_NE(Undo(s.store.header, nullptr), 0);
    ASSERT_NE(Undo(s.store.header, nullptr), 0);
    EXPECT_EQ(s.StaveBytes(), two);
    ASSERT_NE(Undo(s.store.header, nullptr), 0);
    EXPECT_EQ(s.StaveBytes(), one);
}

TEST(NoteHeadTool, RefusedClicksLeaveNoTrace)
{
    struct Row {
        const char* szName;
        int nLines;
        std::uint32_t dwMode;
        int nCode; // where the click goes, over the quarter at 130
    };
    const Row rows[] = {
        {"a head already there", 5, kModeInsert, 130},
        {"a drag that keeps the pitch", 5, kModeChange, 130},
        {"a one-line staff", 1, kModeInsert, 134},
        {"Insert in the note sub-mode", 5, kModeInsert | kModeEditShapeKeys, 134},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szName);
        EntryScore s(row.nLines);
        // A one-line staff refuses a note off its line, so its quarter goes on 136, the line
        // itself.
        const SPoint point = quarterAt(s, row.nLines == 1 ? 136 : 130);
        const std::vector<std::uint8_t> stave = s.StaveBytes();
        // The quarter is a journal step already, so the test compares with this value and not with
        // 0.
        const int steps = CanUndo(s.store.header);
        CEditModeScope mode(row.dwMode);
        const SPoint at{point.x, entryY(row.nCode)};
        // Start and end are the same point. In Change that is a drag that does not move the head,
        // which must count as no edit.
        EXPECT_EQ(dragHead(s, at, at), 0);
        EXPECT_EQ(s.StaveBytes(), stave);
        EXPECT_EQ(CanUndo(s.store.header), steps);
        EXPECT_EQ(s.runModes, 0u);
    }
}

TEST(AccidentalTool, ToolsGiveTheirCodes)
{
    const std::pair<int, int> rows[] = {
        {16416, 0x80}, {16417, 0xC0}, {16418, 0x20}, {16419, 0x30}, {16420, 0x08}, {16421, 0},
    };
    for (const auto& [tool, code] : rows) {
        EXPECT_EQ(AccidentalOfTool(tool, false), code) << tool;
        // The second argument adds 0x04 to the code, so 16418 gives 0x24 instead of 0x20. Tool
        // 16421 has no code and stays 0 either way, so the bit never stands alone.
        EXPECT_EQ(AccidentalOfTool(tool, true), code == 0 ? 0 : code | 0x04) << tool;
    }
}

TEST(AccidentalTool, SetsAndClearsTheAccidentalOfTheHeadUnderTheClick)
{
    EntryScore s;
    const SPoint point = quarterAt(s, 130);
    const std::vector<std::uint8_t> plain = s.StaveBytes();
    {
        CEditModeScope mode(kModeInsert);
        ASSERT_EQ(s.Click(16418, point.x, point.y), 2);
    }
    EXPECT_EQ(s.Find("not~")[12], 0x20);
    {
        CEditModeScope mode(kModeDeleteGroup);
        // The same tool takes off in Delete what it set in Insert, and the head itself stays.
        ASSERT_EQ(s.Click(16418, point.x, point.y), 2);
    }
    EXPECT_EQ(s.Find("not~")[12], 0);
    // Nothing under the click: no step.
    const std::vector<std::uint8_t> cleared = s.StaveBytes();
    const int steps = CanUndo(s.store.header);
    {
        CEditModeScope mode(kModeInsert);
        // This is 600 to the right of the quarter, beyond the reach of any head.
        EXPECT_EQ(s.Click(16416, kEntryClickX + 600, entryY(130)), 0);
    }
    EXPECT_EQ(s.StaveBytes(), cleared);
    EXPECT_EQ(CanUndo(s.store.header), steps);
    // Two undos are enough to reach the plain quarter: the refused click added no step between
    // them.
    ASSERT_NE(Undo(s.store.header, nullptr), 0);
    ASSERT_NE(Undo(s.store.header, nullptr), 0);
    EXPECT_EQ(s.StaveBytes(), plain);
}

TEST(NoteTool, DeletingANoteWhoseTieEndsThereJournalsTheSystemBeforeWithIt)
{
    EntryScore s(5, 2);
    // The note goes on the second system. Both systems stand at the same place on the page, so the
    // same page points serve for either.
    ASSERT_TRUE(s.store.SelectStave(0, 0, 0, 1, 0));
    const SPoint point = quarterAt(s, 130);
    // Written straight into the stream, outside the journal, so the snapshot that undo must match
    // is taken after it.
    s.Find("not~")[11] = 0x0A; // a tie from the system before ends here
    const std::vector<std::uint8_t> tied = s.StaveBytes();
    ASSERT_TRUE(s.store.SelectStave(0, 0, 0, 0, 0));
    const std::vector<std::uint8_t> before = s.StaveBytes();
    // Back to the second system, since the click works on the stave of cursor 0.
    ASSERT_TRUE(s.store.SelectStave(0, 0, 0, 1, 0));
    {
        CEditModeScope mode(kModeDeleteGroup);
        // The result is 4 here, where a deletion within one stave gives 3: the edit also reaches
        // the system before.
        ASSERT_EQ(s.Click(16403, point.x, point.y), 4);
    }
    EXPECT_EQ(s.Find("stem"), nullptr);
    EXPECT_EQ(GetSystemIndex(s.store.context, 0), 1) << "cursor 0 stays on the clicked stave";
    // The journal holds the two systems, not a snapshot of the whole score.
    const ScoreHeader& header = *s.store.header;
    // The current index of the journal points at its newest step, so this reads the kind of the
    // deletion just made.
    EXPECT_EQ(header.m_awActions[header.m_Actions.m_nCurrent], UA_STAVE_GROUP);
    ASSERT_NE(Undo(s.store.header, nullptr), 0);
    // Undo may leave the cursor elsewhere, so each stave is selected before its bytes are
    // compared.
    ASSERT_TRUE(s.store.SelectStave(0, 0, 0, 1, 0));
    EXPECT_EQ(s.StaveBytes(), tied);
    ASSERT_TRUE(s.store.SelectStave(0, 0, 0, 0, 0));
    EXPECT_EQ(s.StaveBytes(), before);
}

TEST(NoteHeadTool, ADraggedHeadSoundsUnderTheToneOptionAndTheChordKeepsItsMark)
{
    const std::uint16_t saved = g_VovDocBlock.OptionWord1();
    g_VovDocBlock.SetOptionWord1(static_cast<std::uint16_t>(saved | kDocOpt1InsertTone));
    for (const bool marked : {false, true}) {
        SCOPED_TRACE(marked);
        EntryScore s;
        const SPoint point = quarterAt(s, 130);
        // Entering the quarter with the option on may already have set the bit. Clearing it means
        // that a set bit below comes from the drag.
        s.Find("not~")[15] = 0;
        if (marked)
            s.Find("vrte")[5] |= kObjSelected;
        // Counted after the quarter is in, so its own refresh is left out and the drag must add
        // exactly one.
        const std::size_t refreshes = s.midi.m_aRefreshedMeasures.size();
        {
            CEditModeScope mode(kModeChange);
            ASSERT_EQ(dragHead(s, point, {point.x, entryY(133)}), 2);
        }
        EXPECT_EQ(headCodes(s), (std::vector<int>{133}));
        EXPECT_EQ(s.Find("not~")[15] & 1, 1) << "the moved note sounds";
        EXPECT_EQ(s.midi.m_aRefreshedMeasures.size(), refreshes + 1) << "once";
        // The chord's selection flag has to come through the drag unchanged, whether it was set or
        // clear.
        EXPECT_EQ((s.Find("vrte")[5] & kObjSelected) != 0, marked);
        EXPECT_EQ(s.runModes, 0u);
    }
    g_VovDocBlock.SetOptionWord1(saved);
}

TEST(NoteTool, ANoteJoiningAChordOfATwoStaveArpeggioJournalsTheSystem)
{
    for (const bool arpeggio : {false, true}) {
        SCOPED_TRACE(arpeggio ? "an arpeggio over two staves" : "no arpeggio");
        EntryScore s(5, 1, 2);
        const SPoint point = quarterAt(s, 128);
        if (arpeggio) {
            // It stands between the chord's record and its first stem.
            ScoreContext* context = s.store.context;
            // Kept as an offset from the start of the stream, which stays good when the insertion
            // moves the records behind it.
            const int chord = static_cast<int>(s.Find("vrte") - GetObjectStream(context, 0));
            GoToObject(context, 0, chord + static_cast<int>(sizeof(ChordRecord)));
            std::uint8_t* record = NewObject(context, 0, g_VovObjTypes[OT_ARPG].m_bSize, OT_ARPG);
            ASSERT_NE(record, nullptr);
            record[18] = 0;
            // With 0 in byte 18 and 1 in byte 19 the arpeggio covers both staves of this score.
            record[19] = 1;
        }
        {
            CEditModeScope mode(kModeInsert);
            ASSERT_GT(s.Click(16403, point.x, entryY(134)), 0);
        }
        const ScoreHeader& header = *s.store.header;
        // The new head can alter an arpeggio that reaches into the other stave, so one stave's
        // bytes would not be enough to undo it. Without the arpeggio the single stave is
        // journaled.
        EXPECT_EQ(header.m_awActions[header.m_Actions.m_nCurrent],
                  arpeggio ? UA_SYSTEM_GROUP : UA_STAVE);
    }
}

TEST(ArpeggioTool, ChangeFitsAndDeleteRemovesTheArpeggioUnderTheClick)
{
    EntryScore s;
    quarterAt(s, 130);
    ScoreContext* context = s.store.context;
    const int chord = static_cast<int>(s.Find("vrte") - GetObjectStream(context, 0));
    // Read before the insertion, which shifts the chord's following records, and kept as a number
    // for placing the box and checking it later.
    const int left = reinterpret_cast<const VovObject*>(s.Find("vrte"))->m_rcBox.left;
    GoToObject(context, 0, chord + static_cast<int>(sizeof(ChordRecord)));
    auto* arpeggio = reinterpret_cast<VovObject*>(
        NewObject(context, 0, g_VovObjTypes[OT_ARPG].m_bSize, OT_ARPG));
    ASSERT_NE(arpeggio, nullptr);
    // A box 20 wide that ends 40 to the left of the chord and runs from 20 above the stave's top
    // to 60 below it. The gap leaves room for the fitting to show.
    arpeggio->m_rcBox = {static_cast<std::int16_t>(left - 60), -20,
                         static_cast<std::int16_t>(left - 40), 60};
    // Bit 0x80 of byte 27 pairs the stem with the arpeggio. Change fits the arpeggio to the stems
    // that carry it.
    s.Find("stem")[27] |= 0x80;
    // The middle of the box across, and 20 below the stave's top, which is well within its height.
    const SPoint inside{kEntryStaveLeft + left - 50, kEntryStaveTop + 20};
    const std::vector<std::uint8_t> placed = s.StaveBytes();
    const auto click = [&](std::uint32_t modeWord, SPoint at) {
        CEditModeScope mode(modeWord);
        return s.Click(16556, at.x, at.y);
    };
    EXPECT_EQ(click(kModeInsert, inside), 0) << "Insert with no chord marked enters nothing";
    EXPECT_EQ(click(kModeDeleteGroup, {inside.x - 200, inside.y}), 0) << "none there";
    EXPECT_EQ(s.StaveBytes(), placed);
    // The arpeggio was put in by hand and the two refused clicks added nothing, so the journal
    // still holds one step.
    EXPECT_EQ(CanUndo(s.store.header), 1) << "only the quarter's step";
    // Fitted to its marked stem: it moves up to the chord.
    ASSERT_EQ(click(kModeChange, inside), 2);
    const auto* fitted = reinterpret_cast<const VovObject*>(s.Find("arpg"));
    ASSERT_NE(fitted, nullptr);
    EXPECT_GT(fitted->m_rcBox.left, left - 60);
    // Copied, because the edits that follow may move the record.
    const SRect box = fitted->m_rcBox;
    // In Edit Shape the held arpeggio is fitted and paired again.
    const int held = static_cast<int>(s.Find("arpg") - GetObjectStream(context, 0));
    // In Edit Shape the target is the held object, given by its offset in the stream. The click at
    // 0, 0 is far from the arpeggio and does not choose it.
    s.score.Interaction().Shape().m_nHeldObject = held;
    EXPECT_EQ(click(kModeEditShape, {0, 0}), 2);
    // The object is let go again, so that the deletion below is aimed by its point.
    s.score.Interaction().Shape().m_nHeldObject = -1;
    const std::vector<std::uint8_t> fittedBytes = s.StaveBytes();
    ASSERT_EQ(click(kModeDeleteGroup, {kEntryStaveLeft + (box.left + box.right) / 2,
                                       kEntryStaveTop + (box.top + box.bottom) / 2}),
              2);
    EXPECT_EQ(s.Find("arpg"), nullptr);
    EXPECT_EQ(s.Find("stem")[27] & 0x80, 0) << "the stem's mark goes with it";
    ASSERT_NE(Undo(s.store.header, nullptr), 0);
    EXPECT_EQ(s.StaveBytes(), fittedBytes);
    // One undo goes from the fitted arpeggio back to the placed one, although it was fitted twice,
    // once in Change and once in Edit Shape.
    ASSERT_NE(Undo(s.store.header, nullptr), 0);
    EXPECT_EQ(s.StaveBytes(), placed);
}

// Insert puts an arpeggio over the chords the gesture marked: before the
// chord, its stems marked, the arrow by the gesture's direction, hidden
// while hidden symbols are edited; one undo step each, and a gesture that
// would change nothing is refused without a step.
TEST(ArpeggioTool, InsertPutsAnArpeggioOverTheMarkedChord)
{
    constexpr std::uint8_t kCoveredStem = 0x80; // stem byte 27
    struct Row {
        const char* name;
        bool downward;
        std::uint32_t extraMode;
        std::uint8_t style;
        bool hidden;
    };
    const Row rows[] = {
        {"a downward gesture", true, 0, 1, false},
        {"an upward gesture", false, 0, 0, false},
        {"while hidden symbols are edited", true, kModeHiddenEdit, 1, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EntryScore s;
        const SPoint point = quarterAt(s, 130);
        {
            CEditModeScope mode(kModeInsert);
            ASSERT_GT(s.Click(16403, point.x, entryY(134)), 0) << "a second head";
        }
        // A second chord record would mean the click had started a new chord, and the arpeggio
        // would then cover one head instead of two.
        ASSERT_EQ(s.Find("vrte", 1), nullptr) << "the head joined the chord";
        // The marks a rubber band leaves on the chord, its stems and stave.
        s.Find("vrte")[5] |= kObjSelected;
        for (int n = 0; s.Find("stem", n) != nullptr; ++n)
            s.Find("stem", n)[5] |= kObjSelected;
        GetScoreCursor(s.store.context, 0)->m_pStave[0] |= kNodeSelected;
        // The stave's bytes without the marks, which the journal does not
        // keep: an undone or refused edit leaves them cleared.
        const auto unmarked = [&s] {
            // Works on a copy, so the marks in the score itself stay for the tool to read.
            std::vector<std::uint8_t> bytes = s.StaveBytes();
            // The length of a record is its byte 4 and the flags are its byte 5. A zero length
            // ends the walk, which could not advance past it, and eight bytes must remain for a
            // record to be read.
            for (std::size_t at = 0; at + 8 <= bytes.size() && bytes[at + 4] != 0;
                 at += bytes[at + 4])
                bytes[at + 5] &= static_cast<std::uint8_t>(~kObjSelected);
            return bytes;
        };
        const std::vector<std::uint8_t> before = unmarked();
        const ScoreHeader& header = *s.store.header;
        const int stepBefore = header.m_Actions.m_nCurrent;
        const auto insert = [&] {
            CEditModeScope mode(kModeInsert | row.extraMode);
            const int top = kEntryStaveTop - 20;
            const int bottom = kEntryStaveTop + kEntryStaveHeight + 20;
            // The corners are left unsorted, because the order of top and bottom is the gesture's
            // direction: 580 to 700 is downward and gives style 1, 700 to 580 upward and gives
            // style 0.
            LRect gesture{kEntryClickX - 60, row.downward ? top : bottom, kEntryClickX + 60,
                          row.downward ? bottom : top};
            ToolViewExtras extras;
            extras.pRunModes = &s.runModes;
            return DispatchTool(s.score, 16556, gesture, extras);
        };
        ASSERT_EQ(insert(), 2) << "one stave";
        const std::uint8_t* arpeggio = s.Find("arpg");
        ASSERT_NE(arpeggio, nullptr);
        // All three pointers lie in the same stream, so comparing them compares the order of the
        // records.
        EXPECT_LT(arpeggio, s.Find("stem")) << "between the chord and its stem";
        EXPECT_GT(arpeggio, s.Find("vrte"));
        const ArpeggioRecord& record = *reinterpret_cast<const ArpeggioRecord*>(arpeggio);
        EXPECT_EQ(record.m_bStyle, row.style);
        EXPECT_EQ((record.m_Header.m_bFlags & kObjHidden) != 0, row.hidden);
        for (int n = 0; s.Find("stem", n) != nullptr; ++n)
            EXPECT_EQ(s.Find("stem", n)[27] & kCoveredStem, kCoveredStem) << "stem " << n;
        EXPECT_LT(record.m_Header.m_rcBox.right,
                  reinterpret_cast<const VovObject*>(s.Find("vrte"))->m_rcBox.left)
            << "left of the chord";
        const int stepInserted = header.m_Actions.m_nCurrent;
        EXPECT_NE(stepInserted, stepBefore) << "one journal step";
        EXPECT_EQ(header.m_awActions[stepInserted], UA_SYSTEM_GROUP) << "the system is kept";
        const std::vector<std::uint8_t> inserted = unmarked();
        EXPECT_EQ(insert(), 0) << "the same arpeggio again changes nothing";
        EXPECT_EQ(unmarked(), inserted);
        // The journal's position has to stay put as well: equal bytes alone would not show an
        // empty step.
        EXPECT_EQ(header.m_Actions.m_nCurrent, stepInserted) << "and leaves no step";
        ASSERT_NE(Undo(s.store.header, nullptr), 0);
        EXPECT_EQ(unmarked(), before);
    }
}

TEST(NoteTool, AClickThatChangedTheScoreGivesTheTempoControllerNoticeOnce)
{
    EntryScore s;
    CScriptedToolServices services;
    // A click of its own, because the fixture's Click passes no services and the notice could not
    // be counted.
    const auto click = [&](int y) {
        ToolViewExtras extras;
        extras.pServices = &services;
        extras.pRunModes = &s.runModes;
        LRect rect{kEntryClickX, y, kEntryClickX, y};
        return DispatchTool(s.score, 16403, rect, extras);
    };
    CEditModeScope mode(kModeInsert);
    EXPECT_EQ(click(kEntryStaveTop - 12 * kEntryHalfSpace), 0);
    EXPECT_EQ(services.m_nTempoNotices, 0) << "a refused click tells nothing";
    EXPECT_EQ(click(entryY(130)), 3);
    // The count covers both clicks, so it shows one notice for the entered note and none from the
    // refused click.
    EXPECT_EQ(services.m_nTempoNotices, 1);
}
