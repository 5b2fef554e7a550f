// Walking a score from a dialog: which steps are offered where, a step
// across a page, the pending-changes question with its remembered answers,
// and "..." fitting of a column list's cells.

#include "dialogs/structure/column_list_box.h"
#include "dialogs/structure/score_navigation.h"
#include "structure_fixture.h"

#include <QApplication>
#include <gtest/gtest.h>

// The Row literals are read by position: the third entry opens for a step back by system and the
// fourth for a step forward, while the second and fifth belong to the page steps. With one page of
// three systems both page entries stay false, and only the system entries change as cursor 0 walks
// from 0 to 2 and back to 1.
TEST(ScoreNavigation, StepsWithinAPage)
{
    auto doc = MakeStructureDoc(2, 3);
    ASSERT_NE(doc, nullptr);
    CScore& score = *doc->GetScore();
    ASSERT_EQ(score.GetPageCount(0), 1);
    using Row = std::array<bool, kNavigationSteps>;
    EXPECT_EQ(NavigationEnabled(&score), (Row{false, false, false, true, false, false}));
    ASSERT_TRUE(TakeNavigationStep(score, kNavNextSystem));
    EXPECT_EQ(score.GetSystemIndex(0), 1);
    EXPECT_EQ(score.GetStaveIndex(0), 0);
    EXPECT_EQ(NavigationEnabled(&score), (Row{false, false, true, true, false, false}));
    ASSERT_TRUE(TakeNavigationStep(score, kNavNextSystem));
    // The last system of the last page goes nowhere.
    EXPECT_FALSE(TakeNavigationStep(score, kNavNextSystem));
    // A refused step must leave the cursor where it was, so the index is still 2 and not 3.
    EXPECT_EQ(score.GetSystemIndex(0), 2);
    EXPECT_FALSE(TakeNavigationStep(score, kNavNextPage));
    ASSERT_TRUE(TakeNavigationStep(score, kNavPrevSystem));
    EXPECT_EQ(score.GetSystemIndex(0), 1);
    // Without a score no step is offered. Row{} is value-initialised, so its entries are false.
    EXPECT_EQ(NavigationEnabled(nullptr), Row{});
}

TEST(ScoreNavigation, NextSystemCrossesAPage)
{
    auto doc = MakeStructureDoc(2, 2);
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(AppendPage(*doc, 2, 2));
    CScore& score = *doc->GetScore();
    ASSERT_EQ(score.GetPageCount(0), 2);
    using Row = std::array<bool, kNavigationSteps>;
    EXPECT_EQ(NavigationEnabled(&score), (Row{false, false, false, true, true, false}));
    // The walk starts on the second stave of the page's last system, so both indices have to drop
    // from 1 to 0 on the new page. Starting on stave 0 would not show that the stave is reset.
    score.SelectSystem(0, 1);
    score.SelectStave(0, 1);
    ASSERT_TRUE(TakeNavigationStep(score, kNavNextSystem));
    EXPECT_EQ(score.GetPageIndex(0), 1);
    EXPECT_EQ(score.GetSystemIndex(0), 0);
    EXPECT_EQ(score.GetStaveIndex(0), 0);
    // The system index is 0 here, yet the step back by system is open, because it can cross to the
    // page before.
    EXPECT_EQ(NavigationEnabled(&score), (Row{false, true, true, true, false, false}));
    // Back by system lands on the previous page's last system; back by page
    // on its last system too.
    ASSERT_TRUE(TakeNavigationStep(score, kNavPrevSystem));
    EXPECT_EQ(score.GetPageIndex(0), 0);
    EXPECT_EQ(score.GetSystemIndex(0), 1);
    ASSERT_TRUE(TakeNavigationStep(score, kNavNextPage));
    EXPECT_EQ(score.GetPageIndex(0), 1);
    EXPECT_EQ(score.GetSystemIndex(0), 0);
    ASSERT_TRUE(TakeNavigationStep(score, kNavPrevPage));
    EXPECT_EQ(score.GetPageIndex(0), 0);
    EXPECT_EQ(score.GetSystemIndex(0), 1);
}

TEST(ScoreNavigation, PendingChangesQuestionAndRememberedAnswers)
{
    struct Case {
        PendingAnswer answer;
        bool dontAsk;
        bool goesOn;
        int applied;
        bool pendingAfter;
        std::uint32_t flagsAfter;
    };
    // An Apply answer sets the remembered-apply flag even without the tick, while the tick is what
    // clears kNavAskFlag. Pending stays true after Apply because the callback here just counts;
    // Discard clears it, and Cancel changes nothing.
    const Case cases[] = {
        {PendingAnswer::Apply, false, true, 1, true, kNavAskFlag | kNavRememberedApplyFlag},
        {PendingAnswer::Discard, false, true, 0, false, kNavAskFlag},
        {PendingAnswer::Cancel, false, false, 0, true, kNavAskFlag},
        {PendingAnswer::Apply, true, true, 1, true, kNavRememberedApplyFlag},
        {PendingAnswer::Discard, true, true, 0, false, 0},
    };
    for (const Case& c : cases) {
        bool pending = true;
        std::uint32_t flags = kNavAskFlag;
        int applied = 0;
        int asked = 0;
        const auto ask = [&](bool& dontAsk) {
            ++asked;
            dontAsk = c.dontAsk;
            return c.answer;
        };
        EXPECT_EQ(ConfirmPendingChanges(pending, flags, ask, [&] { ++applied; }), c.goesOn);
        EXPECT_EQ(applied, c.applied);
        EXPECT_EQ(pending, c.pendingAfter);
        EXPECT_EQ(flags, c.flagsAfter);
        // The next step: asked again only while the flag says so; the
        // remembered answer applies silently.
        pending = true;
        // Pending and applied are set afresh so that the second call is judged alone. The flags
        // are carried over on purpose, since they hold the remembered answer.
        applied = 0;
        ConfirmPendingChanges(pending, flags, ask, [&] { ++applied; });
        EXPECT_EQ(asked, c.dontAsk ? 1 : 2);
        if (c.dontAsk) {
            // The fourth case leaves just the remembered-apply flag, so the callback runs once
            // more; the fifth leaves 0, so the changes are dropped without it.
            EXPECT_EQ(applied, c.answer == PendingAnswer::Apply ? 1 : 0);
        }
    }
    bool pending = false;
    std::uint32_t flags = kNavAskFlag;
    // The question would answer Cancel and give false, so a true result shows that it has no say
    // when nothing is pending.
    EXPECT_TRUE(ConfirmPendingChanges(
        pending, flags, [](bool&) { return PendingAnswer::Cancel; }, [] {}));
}

TEST(ColumnListBox, TextsAreCutWithDots)
{
    const QFontMetrics metrics(QApplication::font());
    const QString text = QStringLiteral("Violoncello and Contrabass");
    EXPECT_EQ(CColumnListBox::FitText(text, 10000, metrics), text);
    EXPECT_EQ(CColumnListBox::FitText(text, 0, metrics), QString());
    // The width is measured with the font in use, so the test does not depend on pixel sizes. It
    // is exactly the width of "Violonc...", and the result is still one character shorter.
    const int width = metrics.horizontalAdvance(QStringLiteral("Violonc..."));
    const QString cut = CColumnListBox::FitText(text, width, metrics);
    // The longest start that fits with "...", less its last character.
    EXPECT_EQ(cut, QStringLiteral("Violon..."));
    EXPECT_LE(metrics.horizontalAdvance(cut), width);
}
