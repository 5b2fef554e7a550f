// The rhythmic-group tools on a score object: each tool's ratio, a tuplet
// made over a dragged rectangle and placed by the drag's direction, removed
// by Delete by Group, a held bracket kept to its group in Edit Shape, and the
// journal's undo giving back the stave's bytes.

#include "editing/edit_mode.h"
#include "editing/editor_state.h"
#include "selection/shape_kinds.h"
#include "store/records/span_records.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/stave_block.h"
#include "store/undo_journal.h"
#include "support/edit_mode_scope.h"
#include "support/recording_midi_link.h"
#include "support/stave_stream_fixture.h"
#include "notation_tools/tool_dispatch.h"
#include "notation_tools/tuplet_tool.h"
#include "vovdoc/score_object.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace
{

// The stave's place on its page.
constexpr int kGroupLeft = 100;
// Drag() adds these to stave coordinates: Drag(90, 5, 310, 20) is 190, 605 to 410, 620 on the
// page.
constexpr int kGroupTop = 600;

// One stave of single-stem chords at 100, 200 and 300 (stem boxes x..x+10,
// 0..30) and a barline at 350, undo on.
struct GroupScore {
    // The score is built from the store's header and context, so store must stay declared before
    // it.
    GroupScore() : score(store.header, store.context)
    {
        GiveStaffTables(store, 1);
        EXPECT_TRUE(store.SelectStave(0, 0, 0, 0, 0));
        GetStaveHeader(store.context, 0)->m_rcStaff = {kGroupLeft, kGroupTop, kGroupLeft + 1200,
                                                       kGroupTop + 400};
        StaveWriter writer(store.context, 0);
        for (int x : {100, 200, 300})
            writer.Chord(x, {StemPlan{}});
        writer.Barline(350);
        // Undo comes on last, so building the stave leaves no journal entry and CanUndo() is 0
        // until a tool changes something.
        EnableUndo(store.header, 1);
    }
    // The block is fetched from the cursor on each call, so take the pointer again after an edit
    // instead of keeping an old one.
    std::uint8_t* Stream() { return StaveStreamOf(GetScoreCursor(store.context, 0)->m_pStave); }
    std::vector<std::uint8_t> StaveBytes()
    {
        std::uint8_t* block = GetScoreCursor(store.context, 0)->m_pStave;
        // Only the used bytes are copied, and the copy stays as it is when the stave changes
        // later, so it can be compared after an undo.
        return {StaveStreamOf(block), StaveStreamOf(block) + StaveHeaderOf(block)->m_nUsed};
    }
    // The offsets of the records of the type.
    std::vector<int> Offsets(int type)
    {
        std::vector<int> found;
        std::uint8_t* block = GetScoreCursor(store.context, 0)->m_pStave;
        // Byte 4 of a record holds its length, so adding it steps to the next record until the
        // used bytes end.
        for (int at = 0; at < StaveHeaderOf(block)->m_nUsed; at += Stream()[at + 4])
            if (GetObjectType(Stream() + at) == type)
                found.push_back(at);
        return found;
    }
    TupletRecord* Tuplet()
    {
        // With no tuplet on the stave, at(0) throws instead of giving a bad pointer.
        return reinterpret_cast<TupletRecord*>(Stream() + Offsets(OT_TUPL).at(0));
    }
    // A stave rectangle on the page, as dragged.
    static LRect Drag(int left, int top, int right, int bottom)
    {
        // The edges are not sorted: a drag from the lower right keeps left above right and top
        // above bottom, and the tool reads the direction from that.
        return {kGroupLeft + left, kGroupTop + top, kGroupLeft + right, kGroupTop + bottom};
    }

    TestScore store;
    CScore score;
    RecordingMidiLink midi;
};

} // namespace

TEST(TupletTool, EachToolGivesItsRatio)
{
    ToolParameters& values = TheEditorState().Parameters();
    // values refers to the live parameters, so a copy is kept to put back at the end. The checks
    // in the loop are EXPECTs, which do not leave the test before that.
    const ToolParameters saved = values;
    // Only 16503 takes its ratio from the parameters, here 11 to 8. The other rows expect fixed
    // ratios, and 16504, no group tool, gives 0 and 0.
    values.nGroupDivisions = 11;
    values.nGroupValue = 8;
    struct Row {
        int nTool;
        int nCount;
        int nNormal;
    };
    const Row rows[] = {
        {16498, 2, 3}, {16499, 3, 2}, {16500, 4, 3},  {16501, 5, 4},
        {16502, 6, 4}, {16561, 7, 2}, {16503, 11, 8}, {16504, 0, 0},
    };
    for (const Row& row : rows) {
        const TupletToolRatio ratio = LookupTupletTool(row.nTool);
        EXPECT_EQ(ratio.nCount, row.nCount) << row.nTool;
        EXPECT_EQ(ratio.nNormal, row.nNormal) << row.nTool;
    }
    values = saved;
}

TEST(TupletTool, ADraggedRectangleMakesATupletPlacedByTheDragsDirection)
{
    struct Row {
        const char* szName;
        LRect drag;
        std::uint8_t placement;
    };
    // The click at 205, 10 falls in the stem box of 200 to 210, so touching one chord is enough to
    // make a tuplet.
    const Row rows[] = {
        {"dragged downward: above", GroupScore::Drag(90, 5, 310, 20), 0},
        {"dragged upward: below", GroupScore::Drag(310, 20, 90, 5), 0x80},
        {"a click's empty rectangle counts as upward", GroupScore::Drag(205, 10, 205, 10), 0x80},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szName);
        GroupScore s;
        const std::vector<std::uint8_t> stave = s.StaveBytes();
        CEditModeScope mode(kModeInsert);
        LRect rect = row.drag;
        EXPECT_EQ(DispatchTool(s.score, 16499, rect, ToolViewExtras{}), 2);
        ASSERT_EQ(s.Offsets(OT_TUPL).size(), 1u);
        EXPECT_EQ(s.Tuplet()->m_abRatio[0], 3);
        EXPECT_EQ(s.Tuplet()->m_abRatio[1], 2);
        EXPECT_EQ(s.Tuplet()->m_Header.m_nAnchorDx, 0);
        // Only the top bit of this byte tells the placement: set for below, clear for above.
        EXPECT_EQ(s.Tuplet()->m_abZero[3] & 0x80, row.placement);
        // A single undo must restore every byte, so all that the tool writes has to form one
        // journal step.
        ASSERT_NE(Undo(s.store.header, nullptr), 0);
        EXPECT_EQ(s.StaveBytes(), stave);
    }
}

TEST(TupletTool, DeleteByGroupRemovesTheTupletUnderThePoint)
{
    GroupScore s;
    {
        CEditModeScope mode(kModeInsert);
        ASSERT_EQ(ApplyTupletRect(s.score, 16499, GroupScore::Drag(90, 5, 310, 20)), 2);
    }
    const std::vector<std::uint8_t> withTuplet = s.StaveBytes();
    // The box is copied before the tuplet goes. It is in stave coordinates, which is why its
    // centre passes through Drag() again.
    const SRect box = s.Tuplet()->m_Header.m_rcBox;
    const int x = (box.left + box.right) / 2;
    const int y = (box.top + box.bottom) / 2;
    CEditModeScope mode(kModeDeleteGroup);
    EXPECT_EQ(ApplyTupletRect(s.score, 16499, GroupScore::Drag(x, y, x, y)), 2);
    EXPECT_TRUE(s.Offsets(OT_TUPL).empty());
    // The tuplet's part records must go along with it, or they would stay behind without their
    // group.
    EXPECT_TRUE(s.Offsets(OT_TUPL_PART).empty());
    ASSERT_NE(Undo(s.store.header, nullptr), 0);
    EXPECT_EQ(s.StaveBytes(), withTuplet);
}

TEST(TupletTool, EditShapeKeepsAHeldBracketOnlyWithItsGroup)
{
    struct Row {
        const char* szName;
        bool bOwnId;
        bool bBoxPutBack;
    };
    const Row rows[] = {
        {"its group is in the row: the dragged box stays", true, false},
        {"no part carries its id: the grab box comes back", false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szName);
        GroupScore s;
        {
            CEditModeScope mode(kModeInsert);
            ASSERT_EQ(ApplyTupletRect(s.score, 16499, GroupScore::Drag(90, 5, 310, 20)), 2);
        }
        TupletRecord* tuplet = s.Tuplet();
        const SRect grabbed = tuplet->m_Header.m_rcBox;
        // The held box is the one from before the drag, and the held object is the record's offset
        // in the stave.
        StoreHeldBox(s.score.m_ShapeState,
                     {grabbed.left, grabbed.top, grabbed.right, grabbed.bottom});
        s.score.m_ShapeState.m_nHeldObject = s.Offsets(OT_TUPL).at(0);
        if (!row.bOwnId)
            tuplet->m_nId = static_cast<std::int16_t>(tuplet->m_nId + 1000);
        // Top and bottom both move by 40, so the box shifts upward without changing its height.
        tuplet->m_Header.m_rcBox.top = static_cast<std::int16_t>(grabbed.top - 40);
        tuplet->m_Header.m_rcBox.bottom = static_cast<std::int16_t>(grabbed.bottom - 40);
        const SRect dragged = tuplet->m_Header.m_rcBox;
        CEditModeScope mode(kModeEditShape);
        // The rectangle is a bare point at the stave's corner: what is worked on comes from the
        // held state. Both outcomes return 2.
        EXPECT_EQ(ApplyTupletRect(s.score, 16499, GroupScore::Drag(0, 0, 0, 0)), 2);
        const SRect expected = row.bBoxPutBack ? grabbed : dragged;
        EXPECT_EQ(BoxEdges(s.Tuplet()->m_Header.m_rcBox), BoxEdges(expected));
        s.score.m_ShapeState = {};
    }
}

TEST(TupletTool, NothingDoneLeavesNoJournalEntry)
{
    struct Row {
        const char* szName;
        std::uint32_t dwMode;
        int nTool;
        LRect rect;
    };
    // 500 to 700 lies right of the last stem box, which ends at 310, and 150 falls between the
    // boxes of 100 to 110 and 200 to 210. The last two rows reuse the rectangle that makes a
    // tuplet with 16499 in Insert mode, so only the mode or the tool can be the reason for 0.
    const Row rows[] = {
        {"no chord inside", kModeInsert, 16499, GroupScore::Drag(500, 5, 700, 20)},
        {"no tuplet to delete", kModeDeleteGroup, 16499, GroupScore::Drag(150, 10, 150, 10)},
        {"edit shape with nothing held", kModeEditShape, 16499, GroupScore::Drag(150, 10, 150, 10)},
        {"change makes no tuplet", kModeChange, 16499, GroupScore::Drag(90, 5, 310, 20)},
        {"no rhythmic-group tool", kModeInsert, 16504, GroupScore::Drag(90, 5, 310, 20)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.szName);
        GroupScore s;
        const std::vector<std::uint8_t> stave = s.StaveBytes();
        CEditModeScope mode(row.dwMode);
        EXPECT_EQ(ApplyTupletRect(s.score, row.nTool, row.rect), 0);
        EXPECT_EQ(s.StaveBytes(), stave);
        // Unchanged bytes are not enough: an empty step in the journal would make the user's next
        // undo appear to do nothing.
        EXPECT_EQ(CanUndo(s.store.header), 0);
    }
}
