// The staff-type table as Stave Templates edits it: typed values clamped to
// their column's limits, the cells a type with line distance 0 keeps shut,
// "&Add" up to 16 types; and the dialog committing its editor at OK.

#include "dialogs/structure/column_list_box.h"
#include "dialogs/structure/stave_templates.h"
#include "dialogs/structure/stave_templates_dlg.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace
{

// The values are line count, height and line distance, in that order. The first type is an
// ordinary staff of five lines; the second has one line and distance 0, which shuts its other
// cells.
StaffTypeTable twoTypes()
{
    StaffTypeTable table{};
    table.m_nCount = 2;
    table.m_aTypes[0] = {5, 100, 25};
    table.m_aTypes[1] = {1, 100, 0};
    return table;
}

} // namespace

TEST(StaveTemplates, TypedValuesAreClampedToTheirColumn)
{
    struct Case {
        int column;
        int typed;
        int stored;
    };
    // The pairs show the limits: a height from 1 to 300, 1 to 8 lines, and a distance of at most
    // 100. 120 lies inside its range and is stored as typed.
    const Case cases[] = {{kStaveColumnHeight, 0, 1},     {kStaveColumnHeight, 500, 300},
                          {kStaveColumnHeight, 120, 120}, {kStaveColumnLines, 9, 8},
                          {kStaveColumnLines, 0, 1},      {kStaveColumnDistance, 101, 100}};
    for (const Case& c : cases) {
        StaffTypeTable table = twoTypes();
        // The return value and the table are both checked, since the caller shows the one and
        // keeps the other.
        EXPECT_EQ(StoreStaveCellValue(table, 0, c.column, c.typed), c.stored) << c.typed;
        EXPECT_EQ(StaveCellValue(table, 0, c.column), c.stored);
    }
}

TEST(StaveTemplates, LineDistanceZeroOpensOnlyTheHeight)
{
    const StaffTypeTable table = twoTypes();
    EXPECT_TRUE(CanEditStaveCell(table, 1, kStaveColumnHeight));
    EXPECT_FALSE(CanEditStaveCell(table, 1, kStaveColumnLines));
    EXPECT_FALSE(CanEditStaveCell(table, 1, kStaveColumnDistance));
    // The number column stays shut even for a type that has a line distance.
    EXPECT_FALSE(CanEditStaveCell(table, 0, kStaveColumnId));
    EXPECT_TRUE(CanEditStaveCell(table, 0, kStaveColumnDistance));
    // The row text starts with the type's number counted from 1 and puts the height before the
    // line count, unlike the order of the fields in the table.
    EXPECT_EQ(StaveTemplateRowText(table, 0), "1\t100\t5\t25");
}

TEST(StaveTemplates, AddStopsAtSixteen)
{
    StaffTypeTable table = twoTypes();
    while (CanAddStaffType(table))
        AddStaffType(table);
    EXPECT_EQ(table.m_nCount, 16);
    // A full table gives -1 instead of an index, and the count stays at 16.
    EXPECT_EQ(AddStaffType(table), -1);
    EXPECT_EQ(table.m_aTypes[15].m_nLineCount, 5);
    EXPECT_EQ(table.m_aTypes[15].m_nSize, 100);
    EXPECT_EQ(table.m_aTypes[15].m_nExtra, 25);

    CStaveTemplatesDlg dialog(twoTypes());
    auto* add = dialog.findChild<QPushButton*>(QStringLiteral("1025"));
    ASSERT_NE(add, nullptr);
    // Two types are there already, so 14 clicks reach the limit of 16 and the button must then
    // switch itself off.
    for (int n = 0; n < 14; ++n)
        add->click();
    EXPECT_EQ(dialog.List().count(), 16);
    EXPECT_FALSE(add->isEnabled());
}

TEST(StaveTemplates, OkWithTheEditorOpenStoresTheClampedValue)
{
    CStaveTemplatesDlg dialog(twoTypes());
    dialog.show();
    // The cell positions below come from the laid-out list, so the window has to be on screen
    // first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // A point inside the height column of the first row.
    const QRect row = dialog.List().visualItemRect(dialog.List().item(0));
    // The column's start is given in dialog units and depends on the font; 3 pixels more put the
    // point inside the cell and not on its edge.
    const QPoint height(DialogUnitsToPixelsX(dialog, 34) + 3, row.center().y());
    ASSERT_TRUE(dialog.EditCellAt(height));
    EXPECT_EQ(dialog.Editor().text(), QStringLiteral("100"));
    dialog.Editor().setText(QStringLiteral("500"));
    // OK while the editor is open clamps 500 to 300, stores it in the table and the row text, and
    // leaves the dialog open. A second OK is needed to close it.
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible()) << "the first OK only stores the cell";
    EXPECT_EQ(dialog.Types().m_aTypes[0].m_nSize, 300);
    EXPECT_EQ(dialog.List().item(0)->text(), QStringLiteral("1\t300\t5\t25"));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);

    // The second type has no line distance: only its height opens.
    CStaveTemplatesDlg other(twoTypes());
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    const QRect second = other.List().visualItemRect(other.List().item(1));
    // The same row is tried at two columns, so the refusal comes from the cell and not from a
    // point that misses the row.
    EXPECT_FALSE(other.EditCellAt({DialogUnitsToPixelsX(other, 85) + 3, second.center().y()}));
    EXPECT_TRUE(other.EditCellAt({DialogUnitsToPixelsX(other, 34) + 3, second.center().y()}));
}
