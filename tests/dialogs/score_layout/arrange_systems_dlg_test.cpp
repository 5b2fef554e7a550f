// The Arrange Systems dialog: the radio buttons enable their own field, OK
// reads only the chosen field, and a value out of its range (or letters)
// brings up the range message and keeps the dialog open.

#include "dialogs/score_layout/arrange_systems_dlg.h"
#include "dialogs/score_layout/arrange_systems_fields.h"
#include "support/scripted_message_box.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

TEST(ArrangeSystemsDlg, OpensOnFixedSpacingWithTheScoresValues)
{
    // The spacing comes first, then the systems per page. Both fields are filled, although only
    // the spacing can be edited at first.
    ArrangeSystemsChoice choice{250, 4};
    CArrangeSystemsDlg dialog(choice);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Arrange Systems");
    EXPECT_EQ(dialog.FixedSpacing()->text(), "Set fixed spacing between all systems");
    EXPECT_EQ(dialog.SystemsPerPage()->text(), "Set fixed number of systems per page");
    EXPECT_TRUE(dialog.FixedSpacing()->isChecked());
    EXPECT_EQ(dialog.Spacing()->text(), "250");
    EXPECT_EQ(dialog.Systems()->text(), "4");
    EXPECT_TRUE(dialog.Spacing()->isEnabled());
    EXPECT_FALSE(dialog.Systems()->isEnabled());
    // The focus and the selected text together mean that typing replaces 250 straight away.
    EXPECT_EQ(dialog.focusWidget(), dialog.Spacing());
    EXPECT_EQ(dialog.Spacing()->selectedText(), "250");
    QTest::mouseClick(dialog.SystemsPerPage(), Qt::LeftButton);
    EXPECT_FALSE(dialog.Spacing()->isEnabled());
    EXPECT_TRUE(dialog.Systems()->isEnabled());
    QTest::mouseClick(dialog.FixedSpacing(), Qt::LeftButton);
    EXPECT_TRUE(dialog.Spacing()->isEnabled());
    EXPECT_FALSE(dialog.Systems()->isEnabled());
}

TEST(ArrangeSystemsDlg, OkChecksOnlyTheChosenField)
{
    struct Row {
        const char* name;
        bool perPage;
        const char* spacing;
        const char* systems;
        int arrangement; // 0: refused, the dialog stays open
    };
    // Both sides of each limit are tried: 1 to 10000 for the spacing and 1 to 20 for the systems.
    // Two rows hold a bad number in the field not chosen, 24 systems and a spacing of 0, and must
    // still be accepted. Blanks around a number are allowed.
    const Row rows[] = {
        {"spacing 0", false, "0", "4", 0},
        {"spacing 10001", false, "10001", "4", 0},
        {"spacing letters", false, "ab", "4", 0},
        {"spacing empty", false, "", "4", 0},
        {"spacing 400", false, "400", "4", kArrangeFixedSpacing},
        {"spacing 10000", false, "10000", "4", kArrangeFixedSpacing},
        {"24 systems with fixed spacing", false, "300", "24", kArrangeFixedSpacing},
        {"systems 0", true, "300", "0", 0},
        {"systems 21", true, "300", "21", 0},
        {"systems letters", true, "300", "x3", 0},
        {"systems 20", true, "0", "20", kArrangeSystemsPerPage},
        {"systems 1", true, "300", " 1 ", kArrangeSystemsPerPage},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // -1 lies outside both ranges, so a field that OK has written can be told from one it left
        // alone.
        ArrangeSystemsChoice choice{-1, -1};
        CArrangeSystemsDlg dialog(choice);
        // Shown first, because the visibility checks after OK would otherwise say nothing about
        // whether the dialog closed.
        dialog.show();
        (row.perPage ? dialog.SystemsPerPage() : dialog.FixedSpacing())->setChecked(true);
        dialog.Spacing()->setText(row.spacing);
        dialog.Systems()->setText(row.systems);
        // Must exist before accept runs, since it collects the message boxes opened from then on.
        // A new one for each row keeps the count at one.
        ScriptedMessageBox messages;
        dialog.accept();
        EXPECT_EQ(dialog.Arrangement(), row.arrangement);
        if (row.arrangement == 0) {
            EXPECT_TRUE(dialog.isVisible()) << "the dialog stays open";
            // An ASSERT, because the next checks read the first call. Both ranges use the same
            // text, with the limits of the chosen field filled in.
            ASSERT_EQ(messages.Calls().size(), 1u);
            EXPECT_EQ(messages.Calls()[0].textId, 49107);
            EXPECT_EQ(messages.Calls()[0].Text(),
                      std::string("Please enter an integer between ") +
                          (row.perPage ? "1 and 20." : "1 and 10000."));
            EXPECT_EQ(choice.m_nSpacing, -1);
            EXPECT_EQ(choice.m_nSystemsPerPage, -1);
        } else {
            EXPECT_FALSE(dialog.isVisible());
            EXPECT_TRUE(messages.Calls().empty());
            if (row.arrangement == kArrangeFixedSpacing) {
                EXPECT_EQ(choice.m_nSpacing, std::stoi(row.spacing));
                EXPECT_EQ(choice.m_nSystemsPerPage, -1) << "the other field is not read";
            } else {
                // std::stoi skips leading blanks and stops at the trailing one, so the row with "
                // 1 " compares as 1.
                EXPECT_EQ(choice.m_nSystemsPerPage, std::stoi(row.systems));
                EXPECT_EQ(choice.m_nSpacing, -1) << "the other field is not read";
            }
        }
    }
}

TEST(ArrangeSystemsDlg, ReadsWholeNumbersOnly)
{
    // Text that isn't a whole number, a number outside the range and one too large for an int all
    // give the same empty result, so the caller needs only one refusal path. A plus sign is
    // accepted.
    EXPECT_EQ(ReadArrangeField("12", kArrangeSystemsRange), 12);
    EXPECT_EQ(ReadArrangeField("+7", kArrangeSystemsRange), 7);
    EXPECT_EQ(ReadArrangeField("1.5", kArrangeSystemsRange), std::nullopt);
    EXPECT_EQ(ReadArrangeField("-3", kArrangeSpacingRange), std::nullopt);
    EXPECT_EQ(ReadArrangeField("99999999999999999999", kArrangeSpacingRange), std::nullopt);
    EXPECT_EQ(ArrangeFieldRangeOf(kArrangeSystemsPerPage).m_nMax, 20);
    EXPECT_EQ(ArrangeFieldRangeOf(kArrangeFixedSpacing).m_nMax, 10000);
}
