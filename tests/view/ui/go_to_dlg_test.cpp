// The Go To dialog: the ranges of its kinds, the kind kept across openings
// and chosen from the status bar, and what OK and Cancel hand back.

#include "app/app_mode_flags.h"
#include "view/ui/go_to_dlg.h"

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <string>

namespace
{

// One score part, page 2 of 4 and measure 7 of 3 to 40. The measures start at 3, so a lower bound
// fixed at 1 would show up in the tests.
GoToRequest sampleRequest()
{
    GoToRequest request;
    request.m_nScorePart = 1;
    request.m_nPage = 2;
    request.m_nMeasure = 7;
    request.m_nScorePartCount = 1;
    request.m_nPageCount = 4;
    request.m_nFirstMeasure = 3;
    request.m_nLastMeasure = 40;
    request.m_bNewViewAllowed = true;
    return request;
}

// Replaces the number typed into the edit.
void typeNumber(CGoToDlg& dialog, const QString& text)
{
    // The edit already holds the kind's number. Selecting it first makes the keys replace it
    // instead of adding digits to it.
    dialog.Number()->selectAll();
    QTest::keyClicks(dialog.Number(), text);
}

} // namespace

TEST(GoToDialog, EachKindShowsItsRangeAndKeepsItsValue)
{
    // The kept kind is a global that outlives each dialog and test, so it is set before the dialog
    // is made.
    g_nGoToKind = kGoToPage;
    CGoToDlg dialog(nullptr);
    dialog.Prepare(sampleRequest());
    // The dialog is not shown here, so isVisible() would be false for every button; isVisibleTo()
    // tells whether this one was hidden itself.
    EXPECT_FALSE(dialog.KindButton(kGoToScorePart)->isVisibleTo(&dialog));
    EXPECT_TRUE(dialog.KindButton(kGoToPage)->isChecked());
    EXPECT_EQ(dialog.RangeText()->text().toStdString(), "1 ... 4");
    EXPECT_EQ(dialog.Number()->value(), 2);
    EXPECT_EQ(dialog.Number()->maximum(), 4);

    // The 3 belongs to the page kind alone: after the switch the measure shows its own 7, and the
    // 3 comes back with the pages.
    typeNumber(dialog, QStringLiteral("3"));
    dialog.KindButton(kGoToMeasure)->click();
    EXPECT_EQ(dialog.RangeText()->text().toStdString(), "3 ... 40");
    EXPECT_EQ(dialog.Number()->minimum(), 3);
    EXPECT_EQ(dialog.Number()->maximum(), 40);
    EXPECT_EQ(dialog.Number()->value(), 7);
    // The click alone changes the kept kind, before any OK.
    EXPECT_EQ(g_nGoToKind, kGoToMeasure);

    // Back to pages: the number typed before is kept.
    dialog.KindButton(kGoToPage)->click();
    EXPECT_EQ(dialog.RangeText()->text().toStdString(), "1 ... 4");
    EXPECT_EQ(dialog.Number()->value(), 3);
}

TEST(GoToDialog, OkHandsBackTheKindItsValueWithinRangeAndTheBox)
{
    struct Row {
        const char* name;
        int kind;
        QString typed;
        bool tick;
        bool allowed;
        GoToChoice expected;
    };
    // A number out of range comes back as the nearest bound: page 9 as 4, measure 99 as 40,
    // measure 1 as 3.
    const Row rows[] = {
        {"a page", kGoToPage, QStringLiteral("3"), false, true, {kGoToPage, 3, false}},
        {"a page past the last", kGoToPage, QStringLiteral("9"), false, true, {kGoToPage, 4, false}},
        {"a measure in a new view", kGoToMeasure, QStringLiteral("12"), true, true,
         {kGoToMeasure, 12, true}},
        {"a measure past the last", kGoToMeasure, QStringLiteral("99"), false, true,
         {kGoToMeasure, 40, false}},
        {"a measure before the first", kGoToMeasure, QStringLiteral("1"), false, true,
         {kGoToMeasure, 3, false}},
        {"a new view while two are open", kGoToPage, QStringLiteral("1"), true, false,
         {kGoToPage, 1, false}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        g_nGoToKind = kGoToPage;
        CGoToDlg dialog(nullptr);
        GoToRequest request = sampleRequest();
        request.m_bNewViewAllowed = row.allowed;
        dialog.Prepare(request);
        EXPECT_EQ(dialog.NewView()->isEnabled(), row.allowed);
        // The kind comes before the number, because the edit takes the range of the checked kind:
        // 12 fits the measures but not the four pages.
        dialog.KindButton(row.kind)->click();
        typeNumber(dialog, row.typed);
        // Clicking a disabled box does nothing, so the last row ticks it and still expects no new
        // view.
        if (row.tick)
            dialog.NewView()->click();
        dialog.accept();
        const std::optional<GoToChoice> choice = dialog.Choice();
        ASSERT_TRUE(choice.has_value());
        EXPECT_EQ(choice->m_nKind, row.expected.m_nKind);
        EXPECT_EQ(choice->m_nNumber, row.expected.m_nNumber);
        EXPECT_EQ(choice->m_bNewView, row.expected.m_bNewView);
    }
}

TEST(GoToDialog, AskRunsModallyAndCancelHandsBackNothing)
{
    struct Row {
        const char* name;
        bool ok;
    };
    for (const Row& row : {Row{"OK", true}, Row{"Cancel", false}}) {
        SCOPED_TRACE(row.name);
        g_nGoToKind = kGoToMeasure;
        CGoToDlg dialog(nullptr);
        // Ask blocks until the dialog is closed, so the input is queued beforehand and runs inside
        // its event loop.
        QTimer::singleShot(0, &dialog, [&dialog, &row] {
            typeNumber(dialog, QStringLiteral("21"));
            if (row.ok)
                dialog.accept();
            else
                dialog.reject();
        });
        const std::optional<GoToChoice> choice = dialog.Ask(sampleRequest());
        EXPECT_EQ(dialog.windowTitle().toStdString(), "Go To ...");
        // Also guards the dereferences below, since Cancel leaves the choice empty.
        ASSERT_EQ(choice.has_value(), row.ok);
        if (row.ok) {
            EXPECT_EQ(choice->m_nKind, kGoToMeasure);
            EXPECT_EQ(choice->m_nNumber, 21);
        }
    }
}

TEST(GoToDialog, TheModeWordChoosesTheKindAndIsCleared)
{
    struct Row {
        const char* name;
        std::uint32_t mode;
        int kept;
        int shown;
    };
    // Two flags carry three requests: part alone, page alone, and both together for the measure.
    // In each requesting row the kept kind differs from the shown one, so an ignored request would
    // fail.
    const Row rows[] = {
        {"no request keeps the last kind", 0x1, kGoToMeasure, kGoToMeasure},
        {"the score-part pane shows pages", kModeGoToPart | 0x1, kGoToMeasure, kGoToPage},
        {"the page pane", kModeGoToPage, kGoToMeasure, kGoToPage},
        {"the measure pane", kModeGoToPart | kModeGoToPage, kGoToPage, kGoToMeasure},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        g_nGoToKind = row.kept;
        std::uint32_t mode = row.mode;
        CGoToDlg dialog(&mode);
        // Checked before Prepare: the constructor itself clears the two request bits and leaves
        // the others, so kModeGoToPart | 0x1 becomes 0x1.
        EXPECT_EQ(mode, row.mode & ~(kModeGoToPart | kModeGoToPage));
        dialog.Prepare(sampleRequest());
        EXPECT_TRUE(dialog.KindButton(row.shown)->isChecked());
        EXPECT_EQ(g_nGoToKind, row.shown);
    }
}
