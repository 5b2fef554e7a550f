// Remove System through the document's router, checked in the store: a
// system of a page of several goes and the score is modified; the last
// system of a one-page score part is not offered and stays, the only system
// of a page of two goes.

#include "score_document_fixture.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/undo_journal.h"
#include "vovdoc/score_object.h"

#include <gtest/gtest.h>

namespace
{

// Format word 9: the page's bottom margin.
int bottomMargin(const PageFormat& format)
{
    return format.m_awWords[9];
}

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

// The only system of a page goes when the score part has another page.
TEST(ScoreDocumentStructure, RemoveSystemTakesTheOnlySystemOfAPageOfTwo)
{
    ScoreDocumentFixture fixture(2);
    CEMFDoc& model = fixture.doc.GetModel();
    CScore& score = *model.GetScore();
    ScoreContext* context = fixture.Context();
    // A page as high as its first system: the layout moves the second onto
    // a page of its own.
    ResetCursor(context, 0);
    SelectScorePart(context, 0, 0);
    SelectPage(context, 0, 0);
    SelectSystem(context, 0, 0);
    PageFormat* format = GetEffectivePageFormat(context, 0);
    format->m_awWords[7] =
        static_cast<std::uint16_t>(GetSystemRect(context, 0)->bottom + bottomMargin(*format) + 1);
    ResetCursor(context, 0);
    {
        CScoreCore working(model.GetHeader(), nullptr);
        ASSERT_EQ(model.BeginScoreTransaction(working), 1);
        ASSERT_EQ(model.EndScoreTransaction(working, false, nullptr), 1);
    }
    context = fixture.Context();
    ResetCursor(context, 0);
    SelectScorePart(context, 0, 0);
    ASSERT_EQ(GetPageCount(context, 0), 2);
    SelectPage(context, 0, 1);
    ASSERT_EQ(score.GetSystemCount(0), 1);
    SelectSystem(context, 0, 0);
    fixture.doc.SetModifiedFlag(false);

    EXPECT_TRUE(fixture.State(32833).IsEnabled());
    ASSERT_TRUE(fixture.Run(32833));
    context = fixture.Context();
    ResetCursor(context, 3);
    SelectScorePart(context, 3, 0);
    int systems = 0;
    for (int page = 0; SelectPage(context, 3, page) != 0; ++page)
        systems += score.GetSystemCount(3);
    ResetCursor(context, 3);
    EXPECT_EQ(systems, 1);
    EXPECT_TRUE(fixture.doc.IsModified());
    ASSERT_NE(CanUndo(model.GetHeader()), 0);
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
