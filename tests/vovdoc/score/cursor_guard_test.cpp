/*
 * Checks that cursor positions survive code that moves the cursors. Guards save on construction
 * and restore when their scope closes, so each test moves the cursors inside an inner block and
 * checks after it; saved cursors restore only when told to. The cases also cover a position whose
 * system has been deleted in the meantime.
 */
#include "store/score_cursor.h"
#include "store/tree_delete.h"
#include "support/score_fixture.h"
#include "vovdoc/cursor_guard.h"
#include "vovdoc/score_object.h"

#include <gtest/gtest.h>

TEST(CursorGuard, PutsTheCursorBackWhereItWas)
{
    TestScore store({.pages = 2, .systems = 2, .staves = 2});
    CScore score(store.header, store.context);
    ASSERT_TRUE(store.SelectStave(1, 0, 1, 1, 1));
    {
        CCursorGuard guard(&score, 1, false);
        ResetCursor(store.context, 1);
        SelectScorePart(store.context, 1, 0);
    }
    // One byte per level, score part highest: part 0, page 1, system 1, stave 1 gives 0x00010101.
    EXPECT_EQ(score.GetScorePos(1), 0x00010101u);
}

TEST(CursorGuard, ALostSystemFallsBackToSystemZeroOnlyWithTheFlag)
{
    for (bool fallback : {true, false}) {
        SCOPED_TRACE(fallback ? "with fallback" : "without");
        TestScore store({.pages = 1, .systems = 2, .staves = 1});
        CScore score(store.header, store.context);
        ASSERT_TRUE(store.SelectStave(1, 0, 0, 1, 0));
        {
            CCursorGuard guard(&score, 1, fallback);
            // Cursor 0 does the deleting, so cursor 1 is still guarded on system 1 when that
            // system goes. Only system 0 is left to fall back to.
            ASSERT_TRUE(store.SelectStave(0, 0, 0, 1, 0));
            ASSERT_EQ(RemoveSystem(store.header, store.context), 1);
        }
        if (fallback) {
            EXPECT_EQ(score.GetSystemIndex(1), 0);
            EXPECT_EQ(score.GetStaveIndex(1), 0);
        } else {
            // Without the flag the restore gets no deeper than the page, which still exists.
            EXPECT_EQ(GetCursorLevel(store.context, 1), SL_PAGE);
        }
    }
}

TEST(CursorGuard, ASetGuardsAllFourAndSavedCursorsRestoreOnRequest)
{
    TestScore store({.pages = 2, .systems = 1, .staves = 1});
    CScore score(store.header, store.context);
    // Alternating pages 0, 1, 0, 1 would show a cursor restored from its neighbour's position.
    for (int cursor = 0; cursor < 4; ++cursor)
        ASSERT_TRUE(store.SelectStave(cursor, 0, cursor % 2, 0, 0));
    {
        CCursorGuardSet guards(&score);
        for (int cursor = 0; cursor < 4; ++cursor)
            ResetCursor(store.context, cursor);
    }
    for (int cursor = 0; cursor < 4; ++cursor)
        EXPECT_EQ(score.GetPageIndex(cursor), cursor % 2) << cursor;

    CSavedCursor kept;
    CSavedCursor ignored;
    kept.Save(&score, 2, true);
    // Saved with false, so its Restore does nothing and cursor 3 stays at the score level where
    // ResetCursor left it.
    ignored.Save(&score, 3, false);
    ResetCursor(store.context, 2);
    ResetCursor(store.context, 3);
    kept.Restore();
    ignored.Restore();
    EXPECT_EQ(GetCursorLevel(store.context, 2), SL_STAVE);
    EXPECT_EQ(GetCursorLevel(store.context, 3), SL_SCORE);
}
