/*
 * Checks that edits bracketed on a score object can be undone and redone to the exact bytes of a
 * stave. The fixture sets the undo baseline and selects a stave; a test then opens an edit,
 * inserts a clef, closes the edit and steps through the journal. Cursor 0 is selected again after
 * each undo or redo before the stave is read. Other cases cover edits that must not open,
 * cancelled edits and edits left by an exception.
 */
#include "store/object_stream.h"
#include "store/score_host.h"
#include "store/score_access.h"
#include "store/undo_journal.h"
#include "support/score_fixture.h"
#include "vovdoc/score_object.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

namespace
{

std::vector<std::uint8_t> staveBytes(ScoreContext* context, int cursor)
{
    const std::uint8_t* block = context->m_aCursors[cursor].m_pStave;
    // The length comes from the stave's own header, so a comparison catches a changed size as well
    // as changed content. Copying keeps the expected bytes apart from later edits.
    return {block, block + GetStaveHeader(context, cursor)->m_nSize};
}

struct EditedScore : TestScore {
    CScore score{header, context};
    explicit EditedScore(ScoreShape shape = {.systems = 2, .staves = 2}) : TestScore(shape)
    {
        // EXPECT is used because the fatal ASSERT macros return from the function, which a
        // constructor does not allow.
        EXPECT_EQ(InitUndoBaseline(header), 1);
        SetUndoGate(header, 0);
        EXPECT_TRUE(SelectStave(0, 0, 0, 0, 1));
    }
    void addClef()
    {
        GoToObject(context, 0, 18);
        NewObject(context, 0, 18, OT_CLEF);
    }
};

} // namespace

TEST(ScoreEdit, EveryKindOfEditUndoesToTheBytesBeforeIt)
{
    for (int kind : {UA_STAVE, UA_SYSTEM_GROUP, UA_STAVE_GROUP, UA_SCORE}) {
        SCOPED_TRACE(kind);
        EditedScore s;
        const std::vector<std::uint8_t> before = staveBytes(s.context, 0);
        s.score.BeginEdit(kind);
        EXPECT_EQ(s.score.m_nPendingEdit, kind);
        s.addClef();
        s.score.EndEdit(true);
        EXPECT_EQ(s.score.m_nPendingEdit, 0);
        // The edited bytes are kept before the undo, so that Redo can be held to them.
        const std::vector<std::uint8_t> after = staveBytes(s.context, 0);
        ASSERT_EQ(Undo(s.header, nullptr), kind);
        ASSERT_TRUE(s.SelectStave(0, 0, 0, 0, 1));
        EXPECT_EQ(staveBytes(s.context, 0), before);
        ASSERT_NE(Redo(s.header, nullptr), 0);
        ASSERT_TRUE(s.SelectStave(0, 0, 0, 0, 1));
        EXPECT_EQ(staveBytes(s.context, 0), after);
    }
}

TEST(ScoreEdit, OnlyTheFourKindsOpenAnEdit)
{
    EditedScore s;
    // 64 is none of the accepted kinds, so no edit opens and the following EndEdit(true) has
    // nothing to record.
    s.score.BeginEdit(64);
    EXPECT_EQ(s.score.m_nPendingEdit, 0);
    s.score.EndEdit(true);
    EXPECT_EQ(CanUndo(s.header), 0);
}

TEST(ScoreEdit, ACancelledWholeScoreEditLeavesNoEntry)
{
    EditedScore s;
    s.score.BeginEdit(UA_SCORE);
    s.score.EndEdit(false);
    EXPECT_EQ(s.score.m_nPendingEdit, 0);
    EXPECT_EQ(CanUndo(s.header), 0);
    EXPECT_EQ(Undo(s.header, nullptr), 0);
}

TEST(ScoreEdit, NothingIsBracketedWhileAnObjectIsDragged)
{
    EditedScore s;
    s.score.Interaction().Shape().m_nHeldObject = 3;
    s.score.BeginEdit(UA_STAVE);
    EXPECT_EQ(s.score.m_nPendingEdit, 0);
    // -1 means no object is held. Clearing the drag first makes the second refusal depend on the
    // open text editor alone.
    s.score.Interaction().Shape().m_nHeldObject = -1;
    s.score.Interaction().TextEditor().BeginEdit(0, 16, "la", 0);
    s.score.BeginEdit(UA_STAVE);
    EXPECT_EQ(s.score.m_nPendingEdit, 0);
    EXPECT_EQ(CanUndo(s.header), 0);
}

// The scope closes the edit however the code leaves it: after a normal end
// or an exception the edit is recorded and undoes to the bytes before it; a
// cancelled one leaves no entry.
TEST(ScoreEdit, AnEditScopeClosesOnEveryWayOut)
{
    {
        EditedScore s;
        const std::vector<std::uint8_t> before = staveBytes(s.context, 0);
        try {
            const CUndoableEdit edit(s.score, UA_STAVE);
            s.addClef();
            // The clef is already in the stave. Unwinding destroys the scope object before the
            // handler runs, and that records the edit.
            throw std::runtime_error("the edit failed half-way");
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(s.score.m_nPendingEdit, 0) << "no edit is left open";
        ASSERT_EQ(Undo(s.header, nullptr), UA_STAVE);
        ASSERT_TRUE(s.SelectStave(0, 0, 0, 0, 1));
        EXPECT_EQ(staveBytes(s.context, 0), before);
    }
    {
        EditedScore s;
        {
            CUndoableEdit edit(s.score, UA_SCORE);
            // Cancel closes the edit at once, inside the scope; the destructor must then not
            // record it after all.
            edit.Cancel();
            EXPECT_EQ(s.score.m_nPendingEdit, 0);
        }
        EXPECT_EQ(CanUndo(s.header), 0) << "a cancelled edit leaves no entry";
    }
}
