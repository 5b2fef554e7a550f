// The tie tools on a score object: a click on a note ties it to the next
// note of its pitch, curving by its place and the mouse button; Multiple Tie
// ties the whole chord; Delete by Group takes the ties away; Edit Shape
// pairs a held tie start with its end; a click on no note changes nothing.

#include "editing/edit_mode.h"
#include "editing/tool_table.h"
#include "store/object_stream.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/stave_block.h"
#include "store/undo_journal.h"
#include "support/edit_mode_scope.h"
#include "support/recording_midi_link.h"
#include "support/stave_stream_fixture.h"
#include "notation_tools/tie_tool.h"
#include "notation_tools/tool_dispatch.h"
#include "vovdoc/score_object.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{

// The stave's place on its page: a staff of 400 units, its middle line
// (position 132) at stave y 200.
constexpr int kTieStaveLeft = 100;
constexpr int kTieStaveTop = 600;
constexpr int kMiddleY = 200;

// One stave: a chord at 300 and one at 900, each of one up stem with notes
// at the positions given, laid out; undo on.
struct TieScore {
    explicit TieScore(std::vector<int> positions) : score(store.header, store.context)
    {
        GiveStaffTables(store, 1);
        EXPECT_TRUE(store.SelectStave(0, 0, 0, 0, 0));
        GetStaveHeader(store.context, 0)->m_rcStaff = {kTieStaveLeft, kTieStaveTop, kTieStaveLeft + 1200, kTieStaveTop + 400};
        StaveWriter writer(store.context, 0);
        StemPlan plan;
        plan.notes.clear();
        for (int position : positions)
            plan.notes.push_back(NotePlan{position});
        first = writer.Chord(300, {plan});
        second = writer.Chord(900, {plan});
        EXPECT_EQ(score.LayoutNoteColumn(first, 1, 0, 0), first);
        EXPECT_EQ(score.LayoutNoteColumn(second, 1, 0, 0), second);
        EnableUndo(store.header, 1);
    }
    std::uint8_t* At(int offset) { return GetObjectStream(store.context, 0) + offset; }
    std::vector<int> Records(const char* tag)
    {
        std::vector<int> found;
        for (int at = 0; !HasTag(At(at), "send"); at += At(at)[4])
            if (HasTag(At(at), tag))
                found.push_back(at);
        return found;
    }
    std::vector<std::uint8_t> Bytes()
    {
        const std::uint8_t* stream = GetObjectStream(store.context, 0);
        return {stream, stream + GetStaveHeader(store.context, 0)->m_nUsed};
    }
    // A click on the first chord's head on the middle line, page units.
    LRect OnFirstHead()
    {
        const auto* stem = reinterpret_cast<const VovObject*>(At(first + 24));
        const int x = kTieStaveLeft + stem->m_rcBox.left + 4;
        return {x, kTieStaveTop + kMiddleY, x, kTieStaveTop + kMiddleY};
    }
    // The byte 11 (tie marks) of the first note of each chord.
    int FirstNoteTies() { return At(first + 24 + 36)[11]; }

    TestScore store;
    CScore score;
    RecordingMidiLink midi;
    int first = -1;
    int second = -1;
};

} // namespace

TEST(TieTool, AClickTiesTheNoteToTheNextOfItsPitchCurvingByButton)
{
    struct Row {
        const char* name;
        int position;
        bool rightButton;
        int startBits;
    };
    // By position a note on or above the middle line curves above (0x80),
    // the right button turning it below (0xC0).
    const Row rows[] = {
        {"middle line, left button: above", 132, false, 0x80},
        {"middle line, right button: below", 132, true, 0xC0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TieScore s({row.position});
        const CEditModeScope mode(kModeInsert);
        EXPECT_EQ(ToolTie(s.score, tool_id::kTie, s.OnFirstHead(), row.rightButton), 4);
        EXPECT_EQ(s.FirstNoteTies() & 0xF0, row.startBits);
        ASSERT_EQ(s.Records("tieb").size(), 1U);
        ASSERT_EQ(s.Records("tie-").size(), 1U);
        EXPECT_EQ(GetObjectGroupId(s.At(s.Records("tieb")[0])),
                  GetObjectGroupId(s.At(s.Records("tie-")[0])));
    }
}

TEST(TieTool, MultipleTieTiesEveryNoteOfTheChordAndDeleteTakesThemAway)
{
    TieScore s({132, 128, 124});
    const std::vector<std::uint8_t> before = s.Bytes();
    {
        const CEditModeScope mode(kModeInsert);
        EXPECT_EQ(ToolTie(s.score, tool_id::kMultipleTie, s.OnFirstHead(), false), 4);
    }
    EXPECT_EQ(s.Records("tieb").size(), 3U);
    EXPECT_EQ(s.Records("tie-").size(), 3U);
    {
        const CEditModeScope mode(kModeDeleteGroup);
        EXPECT_EQ(ToolTie(s.score, tool_id::kTie, s.OnFirstHead(), false), 4) << "the clicked one";
        EXPECT_EQ(s.Records("tieb").size(), 2U);
        EXPECT_EQ(ToolTie(s.score, tool_id::kMultipleTie, s.OnFirstHead(), false), 4);
        EXPECT_TRUE(s.Records("tieb").empty());
        EXPECT_TRUE(s.Records("tie-").empty());
        EXPECT_EQ(ToolTie(s.score, tool_id::kMultipleTie, s.OnFirstHead(), false), 0)
            << "nothing left to take away";
    }
    EXPECT_EQ(s.Bytes(), before) << "every mark cleared with its records";
}

TEST(TieTool, NothingHappensOffANoteOrInAnotherMode)
{
    struct Row {
        const char* name;
        std::uint32_t mode;
        int tool;
        bool offNote;
    };
    const Row rows[] = {
        {"a click between the chords", kModeInsert, tool_id::kTie, true},
        {"select mode", kModeSelect, tool_id::kTie, false},
        {"a tool of no tie", kModeInsert, 16436, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TieScore s({132});
        const std::vector<std::uint8_t> before = s.Bytes();
        const CEditModeScope mode(row.mode);
        LRect click = s.OnFirstHead();
        if (row.offNote)
            click.left = click.right = kTieStaveLeft + 600;
        EXPECT_EQ(ToolTie(s.score, row.tool, click, false), 0);
        EXPECT_EQ(s.Bytes(), before);
    }
}

TEST(TieTool, EditShapePairsTheHeldTieStartWithItsEnd)
{
    TieScore s({132, 124});
    {
        const CEditModeScope mode(kModeInsert);
        ASSERT_EQ(ToolTie(s.score, tool_id::kMultipleTie, s.OnFirstHead(), false), 4);
    }
    const std::vector<int> starts = s.Records("tieb");
    const std::vector<int> ends = s.Records("tie-");
    ASSERT_EQ(starts.size(), 2U);
    const CEditModeScope mode(kModeEditShape);
    ShapeState& state = s.score.m_ShapeState;
    EXPECT_EQ(ToolTie(s.score, tool_id::kTie, s.OnFirstHead(), false), 0) << "nothing held";
    for (std::size_t n = 0; n < starts.size(); ++n) {
        state.m_nHeldObject = starts[n];
        state.m_nPartner = -1;
        EXPECT_EQ(ToolTie(s.score, tool_id::kTie, s.OnFirstHead(), false), 2);
        ASSERT_GE(state.m_nPartner, 0);
        EXPECT_TRUE(HasTag(s.At(state.m_nPartner), "tie-"));
        EXPECT_EQ(GetObjectGroupId(s.At(state.m_nPartner)), GetObjectGroupId(s.At(starts[n])));
    }
    EXPECT_NE(GetObjectGroupId(s.At(ends[0])), GetObjectGroupId(s.At(ends[1])));
}

TEST(TieTool, TheDispatchPassesTheRightButton)
{
    TieScore s({132});
    const CEditModeScope mode(kModeInsert);
    ToolViewExtras extras;
    extras.bRightButton = true;
    EXPECT_EQ(DispatchTool(s.score, tool_id::kTie, s.OnFirstHead(), extras), 4);
    EXPECT_EQ(s.FirstNoteTies() & 0xF0, 0xC0);
}
