// The bracket of structural changes: the working copy becomes the score's
// new version, the document is modified and its views are redrawn in
// place.

#include "layout_fixture.h"

#include "store/score_access.h"
#include "store/undo_journal.h"
#include "vovdoc/default_tables.h"
#include "vovdoc/document_views.h"

#include <gtest/gtest.h>

namespace
{

// Stands in for the document's views and logs the calls in order, so a test can compare the whole
// sequence at once.
struct RecordingViews : IDocumentViews {
    std::vector<std::string> calls;
    bool hasView = true;
    ViewHintRecord record{};
    SPoint scrolled{};
    bool GetFirstViewScrollPosition(SPoint& position) override
    {
        calls.push_back("position");
        // Filled in even when `hasView` is false, so the caller has to go by the result and not by
        // the position.
        position = {300, 1700};
        return hasView;
    }
    void UpdateAllViews(int hint, const ViewHintRecord& given) override
    {
        calls.push_back("update " + std::to_string(hint));
        record = given;
    }
    void ScrollFirstView(SPoint position) override
    {
        calls.push_back("scroll first");
        scrolled = position;
    }
    void ScrollOtherPane(SPoint position) override
    {
        calls.push_back("scroll other");
        // Compares with what ScrollFirstView stored, so the first view has to be scrolled before
        // the other pane.
        EXPECT_EQ(position.x, scrolled.x);
        EXPECT_EQ(position.y, scrolled.y);
    }
};

} // namespace

// Follows one change through the whole bracket: written to the scratch context, published as a new
// context by the end of the transaction, then undone.
TEST(ScoreTransaction, TheWorkingCopyBecomesANewVersionThatUndoes)
{
    LayoutDoc score(LayoutSettings(kPaperLetter, kSystemTypeSolo, 1, 2));
    ScoreContext* before = score.Context();
    ASSERT_EQ(score.Transaction([](CScoreCore& working) {
        // The command edits the scratch context, not the score's current one; that is why `before`
        // still holds tempo 120 at the end.
        EXPECT_EQ(working.GetContext(), GetScratchScoreContext(working.GetHeader()));
        working.GetContext()->m_nTempo = 90;
    }),
              1);
    EXPECT_NE(score.Context(), before);
    EXPECT_EQ(score.Context()->m_nTempo, 90);
    EXPECT_EQ(GetScratchScoreContext(score.doc.GetHeader()), nullptr) << "the scratch is freed";
    EXPECT_TRUE(score.doc.IsModified());
    EXPECT_EQ(score.Systems(0).size(), 2u);

    ScoreContext* active = nullptr;
    // Undo hands back the very context that was active before the transaction, not a rebuilt copy,
    // hence the pointer comparison.
    EXPECT_EQ(Undo(score.doc.GetHeader(), &active), UA_VERSION);
    EXPECT_EQ(active, before);
    EXPECT_EQ(active->m_nTempo, 120);
}

// Runs three empty transactions: redraw with a view, no redraw, and redraw without a view. The
// position has to be asked for before the update and put back after it.
TEST(ScoreTransaction, RedrawKeepsTheFirstViewAndItsOtherPaneInPlace)
{
    LayoutDoc score(LayoutSettings(kPaperLetter, kSystemTypeSolo, 1, 1));
    RecordingViews views;
    score.doc.SetViews(&views);
    ASSERT_EQ(score.Transaction([](CScoreCore&) {}, nullptr, true), 1);
    EXPECT_EQ(views.calls, (std::vector<std::string>{"position", "update 0", "scroll first",
                                                     "scroll other"}));
    EXPECT_TRUE(IsSRectEmpty(views.record.m_rcArea));
    EXPECT_EQ(views.record.m_nFlag1, 1);
    EXPECT_EQ(views.record.m_nFlag2, 1);
    EXPECT_EQ(views.scrolled.x, 300);
    EXPECT_EQ(views.scrolled.y, 1700);

    // Cleared so that the next check sees only the calls of its own transaction.
    views.calls.clear();
    ASSERT_EQ(score.Transaction([](CScoreCore&) {}, nullptr, false), 1);
    EXPECT_TRUE(views.calls.empty()) << "no redraw asked";

    // Without a first view the update is still sent, but there is no position to restore, so
    // neither scroll call follows.
    views.hasView = false;
    ASSERT_EQ(score.Transaction([](CScoreCore&) {}, nullptr, true), 1);
    EXPECT_EQ(views.calls, (std::vector<std::string>{"position", "update 0"}));
    // `views` is declared after `score` and so is destroyed first; detaching it keeps the document
    // from holding a pointer to a dead object.
    score.doc.SetViews(nullptr);
}

// Calls the pair directly because LayoutDoc always creates a score and its Transaction stops when
// Begin returns 0. Here End has to return 0 as well, even with redraw requested, and leave the
// document unmodified.
TEST(ScoreTransaction, WithoutAScoreNothingBegins)
{
    CEMFDoc doc;
    CScoreCore working(nullptr, nullptr);
    EXPECT_EQ(doc.BeginScoreTransaction(working), 0);
    EXPECT_EQ(doc.EndScoreTransaction(working, true, nullptr), 0);
    EXPECT_FALSE(doc.IsModified());
}
