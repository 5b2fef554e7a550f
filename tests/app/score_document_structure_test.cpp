// Remove System through the document's router, checked in the store: a
// system of a page of several goes and the score is modified; the last
// system of a one-page score part is not offered and stays.

#include "score_document_fixture.h"
#include "store/score_cursor.h"
#include "store/undo_journal.h"
#include "vovdoc/score_object.h"

#include <gtest/gtest.h>

namespace
{

// The systems on page 0 of score part 0.
int systemsOnFirstPage(CScore& score)
{
    ScoreContext* context = score.GetContext();
    ResetCursor(context, 3);
    SelectScorePart(context, 3, 0);
    SelectPage(context, 3, 0);
    return score.GetSystemCount(3);
}

TEST(ScoreDocumentStructure, RemoveSystemTakesTheCurrentSystemOffItsPage)
{
    struct Row {
        const char* name;
        int systems;
        bool offered;
        int systemsAfter;
    };
    const Row rows[] = {
        {"three systems on the page", 3, true, 2},
        {"the only system of a one-page score part", 1, false, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ScoreDocumentFixture fixture(row.systems);
        CScore& score = *fixture.doc.GetModel().GetScore();
        ScoreContext* context = fixture.Context();
        ResetCursor(context, 0);
        SelectScorePart(context, 0, 0);
        SelectPage(context, 0, 0);
        SelectSystem(context, 0, 0);
        ASSERT_EQ(systemsOnFirstPage(score), row.systems);
        EXPECT_EQ(fixture.State(32833).IsEnabled(), row.offered);
        ASSERT_TRUE(fixture.Run(32833));
        EXPECT_EQ(systemsOnFirstPage(score), row.systemsAfter);
        EXPECT_EQ(fixture.doc.IsModified(), row.offered);
        EXPECT_EQ(CanUndo(fixture.doc.GetModel().GetHeader()) != 0, row.offered)
            << "a removal is undone in one step";
    }
}

TEST(ScoreDocumentStructure, FormatScoreKeepsTheSystemsAndMarksTheScore)
{
    ScoreDocumentFixture fixture;
    CScore& score = *fixture.doc.GetModel().GetScore();
    ASSERT_TRUE(fixture.Run(32947));
    EXPECT_EQ(systemsOnFirstPage(score), 3);
    EXPECT_TRUE(fixture.doc.IsModified());
}

} // namespace
