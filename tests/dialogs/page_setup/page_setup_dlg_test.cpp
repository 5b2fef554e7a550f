// The Page Setup dialog as a person uses it: what it shows on opening, a
// typed length limited and rewritten, the size edits open for a Custom page
// only, Page Back and Page Forward through a score's pages, a margin dragged
// on the preview, and what OK hands back.

#include "../structure/structure_fixture.h"
#include "dialogs/page_setup/page_setup_dlg.h"
#include "dialogs/page_setup/swatch_ctrl.h"
#include "geometry/paper_units.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

namespace
{

// Lengths are in units of the resolution, so 2550 at 300 is 8.5 inches and the default margin of
// 150 is half an inch on all four sides.
PageFormat page(int resolution, int width, int height, int margin = 150)
{
    PageFormat f{};
    f.m_awWords[0] = 1;
    // The orientation word stays portrait even when a caller passes a width greater than the
    // height, as the "A4 turned" row does.
    f.m_awWords[kPageWordOrientation] = kOrientationPortrait;
    f.m_awWords[kPageWordResolution] = static_cast<std::uint16_t>(resolution);
    f.m_awWords[kPageWordWidth] = static_cast<std::uint16_t>(width);
    f.m_awWords[kPageWordHeight] = static_cast<std::uint16_t>(height);
    for (const int word : {kPageWordTop, kPageWordBottom, kPageWordLeft, kPageWordRight})
        f.m_awWords[word] = static_cast<std::uint16_t>(margin);
    return f;
}

// Types `text` into the edit of `which` and leaves it with Return.
void type(CPageSetupDlg& dialog, PageLength which, const QString& text)
{
    // Selecting everything first makes the keys replace the shown text instead of adding to it.
    // Return then ends the edit, which is when the dialog limits the value.
    QLineEdit& edit = dialog.Edit(which);
    edit.setFocus();
    edit.selectAll();
    QTest::keyClicks(&edit, text);
    QTest::keyClick(&edit, Qt::Key_Return);
}

} // namespace

TEST(PageSetupDlg, OpeningShowsTheFormat)
{
    // The expected row is the index in the type combo: 0 for Letter, 1 for A4, 3 for Custom.
    struct Case {
        const char* name;
        PageFormat format;
        int typeRow;
        bool sizeEditable;
        QString width;
    };
    // The widths are units divided by 300 and rounded to a tenth: 2485 gives 8.28, shown as 8.3,
    // and 2000 gives 6.67, shown as 6.7. A4 on its side matches no paper, so it opens as Custom
    // with the size edits enabled.
    const Case cases[] = {
        {"A4", page(300, 2485, 3514), 1, false, "8.3"},
        {"A4 turned", page(300, 3514, 2485), 3, true, "11.7"},
        {"Letter", page(300, 2550, 3300), 0, false, "8.5"},
        {"Custom", page(300, 2000, 3000), 3, true, "6.7"},
    };
    for (const Case& c : cases) {
        CPageSetupDlg dialog(false);
        dialog.SetReference(c.format);
        EXPECT_EQ(dialog.TypeCombo().currentIndex(), c.typeRow) << c.name;
        EXPECT_EQ(dialog.Edit(PageLength::Width).isEnabled(), c.sizeEditable) << c.name;
        EXPECT_EQ(dialog.Spin(PageLength::Height).isEnabled(), c.sizeEditable) << c.name;
        EXPECT_EQ(dialog.Edit(PageLength::Width).text(), c.width) << c.name;
        EXPECT_EQ(dialog.Edit(PageLength::Left).text(), "0.5") << c.name;
        // The spin box counts whole tenths of an inch, so 0.5 is 5, while the preview below keeps
        // page units, 150.
        EXPECT_EQ(dialog.Spin(PageLength::Left).value(), 5) << c.name;
        EXPECT_EQ(dialog.Preview().Margins().left, 150) << c.name;
    }
}

TEST(PageSetupDlg, TypedLengthsAreLimitedAndRewritten)
{
    // The edit that is read can differ from the one typed into, because limiting one margin can
    // change the opposite one.
    struct Case {
        const char* name;
        PageLength which;
        QString typed;
        PageLength shown;
        QString text;
    };
    // At 300 units to the inch, 60 inches is 18000 and is cut to 16384, or 54.6. A left margin of
    // 20 inches is 6000 and is cut to the page width of 2000, or 6.7, which leaves 0 for the
    // right. 1.25 inches is 375 and fits, so the text keeps its second decimal.
    const Case cases[] = {
        {"60 in wide", PageLength::Width, "60", PageLength::Width, "54.6"},
        {"left wider than the page", PageLength::Left, "20", PageLength::Left, "6.7"},
        {"right then 0", PageLength::Left, "20", PageLength::Right, "0.0"},
        {"a typed value that stands stays", PageLength::Top, "1.25", PageLength::Top, "1.25"},
    };
    for (const Case& c : cases) {
        CPageSetupDlg dialog(false);
        // 2000 by 3000 is no known paper, so the page is Custom and the width edit is open. A
        // disabled edit would not take the keys.
        dialog.SetReference(page(300, 2000, 3000));
        dialog.show();
        type(dialog, c.which, c.typed);
        EXPECT_EQ(dialog.Edit(c.shown).text(), c.text) << c.name;
    }
}

TEST(PageSetupDlg, PaperAndOrientationChoices)
{
    CPageSetupDlg dialog(false);
    dialog.SetReference(page(300, 2550, 3300));
    dialog.TypeCombo().setCurrentIndex(1);
    // setCurrentIndex does not emit activated, which Qt sends for a user's choice. The test
    // therefore sends it by hand after setting the index.
    emit dialog.TypeCombo().activated(1);
    EXPECT_EQ(dialog.Edit(PageLength::Width).text(), "8.3");
    EXPECT_FALSE(dialog.Edit(PageLength::Width).isEnabled());
    // Landscape swaps the A4 lengths, 2485 by 3514 becoming 3514 by 2485.
    emit dialog.OrientationCombo().activated(1);
    EXPECT_EQ(dialog.Model().Length(PageLength::Width), 3514);
    EXPECT_EQ(dialog.Model().Length(PageLength::Height), 2485);
    // A landscape A4 page reads as Custom only when the dialog opens again.
    EXPECT_EQ(dialog.TypeCombo().currentIndex(), 1);
    emit dialog.TypeCombo().activated(3);
    EXPECT_TRUE(dialog.Edit(PageLength::Width).isEnabled());
    // Restore returns to the format given to SetReference, undoing the paper, the orientation and
    // the Custom choice together.
    dialog.RestoreButton().click();
    EXPECT_EQ(dialog.Model().Length(PageLength::Width), 2550);
    EXPECT_EQ(dialog.TypeCombo().currentIndex(), 0);
}

TEST(PageSetupDlg, SpinStepsTenthsOfAnInch)
{
    CPageSetupDlg dialog(false);
    dialog.SetReference(page(300, 2550, 3300));
    // One step is a tenth of an inch, 30 units at 300, so the top margin goes from 150 to 180.
    dialog.Spin(PageLength::Top).stepUp();
    EXPECT_EQ(dialog.Model().Length(PageLength::Top), 180);
    EXPECT_EQ(dialog.Edit(PageLength::Top).text(), "0.6");
}

TEST(PageSetupDlg, WithoutAScoreThePageButtonsAreHidden)
{
    CPageSetupDlg dialog(false);
    dialog.SetReference(page(300, 2550, 3300));
    // A scope of -1 stands for having no score. It is not handed back: after OK the scope reads 0.
    dialog.SetScope(-1);
    // isHidden is used because the dialog is not shown here. isVisible would be false for every
    // child, hidden on purpose or not.
    EXPECT_TRUE(dialog.BackButton().isHidden());
    EXPECT_TRUE(dialog.ForwardButton().isHidden());
    EXPECT_TRUE(dialog.PrintInBlackBox().isHidden());
    EXPECT_FALSE(dialog.ScopeCombo().isEnabled());
    dialog.accept();
    EXPECT_EQ(dialog.Scope(), 0);
}

TEST(PageSetupDlg, PageForwardStopsOnTheLastPage)
{
    // The document is declared before the dialog, which gets a plain pointer to it, so it is
    // destroyed after the dialog.
    std::unique_ptr<CEMFDoc> doc = MakeStructureDoc(1, 2);
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(AppendPage(*doc, 2, 1));
    CPageSetupDlg dialog(true);
    int shown = 0;
    // Counts the requests to show a page. The count is still 1 after the first click, so
    // SetDocument itself requests none.
    dialog.m_showPage = [&shown](CEMFDoc&) { ++shown; };
    dialog.SetReference(page(300, 2550, 3300));
    dialog.SetDocument(doc.get());
    EXPECT_FALSE(dialog.BackButton().isEnabled());
    EXPECT_TRUE(dialog.ForwardButton().isEnabled());
    dialog.ForwardButton().click();
    EXPECT_EQ(doc->GetScore()->GetPageIndex(0), 1);
    EXPECT_TRUE(dialog.BackButton().isEnabled());
    EXPECT_FALSE(dialog.ForwardButton().isEnabled());
    EXPECT_EQ(shown, 1);
    // Clicking a disabled button does nothing in Qt, so the page stays at 1 and the count does not
    // rise. The total of 2 at the end confirms this.
    dialog.ForwardButton().click();
    EXPECT_EQ(doc->GetScore()->GetPageIndex(0), 1);
    dialog.BackButton().click();
    EXPECT_EQ(doc->GetScore()->GetPageIndex(0), 0);
    EXPECT_EQ(doc->GetScore()->GetSystemIndex(0), 1);
    EXPECT_EQ(shown, 2);
}

TEST(PageSetupDlg, AMarginDraggedOnThePreviewFollowsTheMouse)
{
    CPageSetupDlg dialog(false);
    // At 100 units to the inch, page units divided by 100 give the inches shown in the edit.
    dialog.SetReference(page(100, 850, 1100, 100));
    dialog.show();
    // The positions below are computed from the preview's real size, which is settled once the
    // window is on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    CSwatchCtrl& preview = dialog.Preview();
    const SwatchPlacement placed = preview.ComputePageRect(preview.rect());
    const SwatchLines lines = MarginLines(placed, preview.Margins());
    // Halfway down the page, the point is far from the top and bottom lines, so the left margin
    // alone is caught.
    const QPoint onLeft(lines.left, (placed.page.top + placed.page.bottom) / 2);
    QTest::mouseMove(&preview, onLeft);
    EXPECT_EQ(dialog.HitFlags(), kHitLeft);
    QTest::mousePress(&preview, Qt::LeftButton, {}, onLeft);
    // The mouse also moves 3 pixels down, to show that the top margin stays put when it was not
    // caught.
    const QPoint to(onLeft.x() + 12, onLeft.y() + 3);
    QTest::mouseMove(&preview, to);
    QTest::mouseRelease(&preview, Qt::LeftButton, {}, to);
    // The expected value is converted from the mouse position, since the scale of the preview
    // depends on the size of the window.
    EXPECT_EQ(dialog.Model().Length(PageLength::Left), preview.PointToPage(to).x());
    EXPECT_EQ(dialog.Model().Length(PageLength::Top), 100);
    EXPECT_EQ(dialog.Edit(PageLength::Left).text(),
              QString::asprintf("%.1f", preview.PointToPage(to).x() / 100.0));
}

TEST(PageSetupDlg, OkHandsBackTheWorkingFormatAndChoices)
{
    CPageSetupDlg dialog(true);
    // A resolution of 0 is replaced by the default one, while the width and height are kept as
    // they are, not scaled.
    PageFormat noResolution = page(0, 2550, 3300);
    dialog.SetReference(noResolution);
    dialog.SetScope(2);
    dialog.SetIndentChoice(3);
    dialog.SetPrintInBlack(true);
    emit dialog.OrientationCombo().activated(1);
    dialog.accept();
    EXPECT_EQ(dialog.Result().Resolution(), kDefaultPageResolution);
    // Landscape has swapped the sides, so the former height of 3300 is now the width.
    EXPECT_EQ(dialog.Result().Width(), 3300);
    EXPECT_EQ(dialog.Result().m_awWords[kPageWordOrientation], kOrientationLandscape);
    EXPECT_EQ(dialog.Scope(), 2);
    EXPECT_EQ(dialog.IndentChoice(), 3);
    EXPECT_TRUE(dialog.PrintInBlack());
}
