// The "Repeats" dialog: the number shown and taken back, and numbers outside
// 1..10 refused as they are typed.

#include "layout/ui/repeat_count_dialog.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

namespace
{

// Types the text over the box's whole text and presses OK.
int TypeAndConfirm(CRepeatCountDlg& dialog, const char* text)
{
    dialog.show();
    // The spin box does not give out its line edit publicly, so it is found as a child.
    QLineEdit* edit = dialog.RepeatsBox()->findChild<QLineEdit*>();
    // Without the selection the keys would go in beside the old number and not replace it.
    edit->selectAll();
    QTest::keyClicks(edit, QString::fromLatin1(text));
    // The click runs the dialog's own handlers before it returns, so the member can be read
    // straight away.
    dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    return dialog.m_nRepeats;
}

} // namespace

TEST(RepeatCountDialog, ShowsTheNumberAndTakesTheTypedOneOnOk)
{
    CRepeatCountDlg dialog(nullptr);
    EXPECT_EQ(dialog.m_nRepeats, 1);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Repeats"));
    // Set before the dialog is shown, since by then the box must hold the number.
    dialog.m_nRepeats = 4;
    dialog.show();
    EXPECT_EQ(dialog.RepeatsBox()->value(), 4);
    EXPECT_EQ(TypeAndConfirm(dialog, "7"), 7);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(RepeatCountDialog, NumbersOutsideOneToTenAreRefused)
{
    struct Row {
        const char* name;
        const char* typed;
    };
    // Keys arrive one at a time. Of "100" the 1 and the 10 are still in range and just the last 0
    // leads outside it.
    const Row rows[] = {{"eleven", "11"}, {"zero", "0"}, {"a hundred", "100"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CRepeatCountDlg dialog(nullptr);
        dialog.m_nRepeats = 3;
        const int taken = TypeAndConfirm(dialog, row.typed);
        // Which number remains is left open; it has to be within the range and not the one typed.
        EXPECT_GE(taken, 1);
        EXPECT_LE(taken, 10);
        EXPECT_NE(QString::number(taken), QString::fromLatin1(row.typed));
    }
}

TEST(RepeatCountDialog, CancelKeepsTheNumber)
{
    CRepeatCountDlg dialog(nullptr);
    dialog.m_nRepeats = 2;
    dialog.show();
    QTest::keyClicks(dialog.RepeatsBox()->findChild<QLineEdit*>(), QStringLiteral("9"));
    dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel)->click();
    // The member is what callers read, so it must still be the 2 set before, whatever the box
    // shows.
    EXPECT_EQ(dialog.m_nRepeats, 2);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}
