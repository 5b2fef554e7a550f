// The Transpose sheet on Qt's offscreen platform: its two tabs and the
// fresh install's choices, the enabling as the type changes, the key names
// and preview following the scroll bar, and the range check on OK.

#include "dialogs/transpose/transpose_dlg.h"
#include "dialogs/transpose/transpose_preview_widget.h"
#include "support/scripted_message_box.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace
{

// Builds a sheet without a score: C major, treble clef, eight measures and two parts. The two
// callbacks return constants, so what the dialog shows depends on the choices set here alone.
CTransposeSheet freshSheet()
{
    TransposeSheetChoice choice;
    choice.m_nKey = 0;
    choice.m_nClef = 1;
    choice.m_nLastMeasure = 8;
    choice.m_nThrough = 8;
    choice.m_aPartNames = {"Violin", "Cello"};
    return CTransposeSheet(choice, 1, [](int, int) { return 0; }, [](int, int) { return 1; });
}

} // namespace

TEST(TransposeDlg, AFreshSheetShowsKeyClosestAndLinkedAccidentals)
{
    CTransposeSheet sheet = freshSheet();
    CTransposeDlg dialog(sheet);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Transpose");
    ASSERT_EQ(dialog.Tabs()->count(), 2);
    EXPECT_EQ(dialog.Tabs()->tabText(0), "Type");
    EXPECT_EQ(dialog.Tabs()->tabText(1), "Limits");
    EXPECT_TRUE(dialog.TypeRadio(kTransposeKey)->isChecked());
    EXPECT_TRUE(dialog.MoveNotes()->isChecked());
    EXPECT_TRUE(dialog.DirectionRadio(kClosest)->isChecked());
    EXPECT_EQ(dialog.Strategy()->currentText(), "Link Accidentals to Key");
    EXPECT_TRUE(dialog.TransposeSymbols()->isChecked());
    EXPECT_EQ(dialog.MajorName()->text(), "C Major");
    EXPECT_EQ(dialog.MinorName()->text(), "A Minor");
    EXPECT_TRUE(dialog.RangeRadio(kRangeEntireScore)->isChecked());
    // "All Parts" comes before the two part names, which makes three entries and puts Cello at
    // index 2.
    EXPECT_EQ(dialog.Part()->count(), 3);
    EXPECT_EQ(dialog.Part()->itemText(0), "All Parts");
    // One entry comes before the numbered voices, so a voice's index equals its number.
    EXPECT_EQ(dialog.Voice()->itemText(4), "Voice 4");
    EXPECT_EQ(dialog.From()->minimum(), 1);
    EXPECT_EQ(dialog.Through()->maximum(), 8);
}

TEST(TransposeDlg, TheTypeRadiosSwitchWhatTakesInput)
{
    struct Row {
        int type;
        bool scroll;
        bool octaves;
        bool moveNotes;
        bool halfSteps;
    };
    // The dialog opens on Key, so Key comes last and each click in the loop really changes the
    // type.
    const Row rows[] = {{kTransposeClef, true, true, false, false},
                        {kTransposePitch, false, false, false, true},
                        {kTransposeKey, true, false, true, false}};
    CTransposeSheet sheet = freshSheet();
    CTransposeDlg dialog(sheet);
    dialog.show();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        dialog.TypeRadio(row.type)->click();
        EXPECT_EQ(sheet.Choice().m_Settings.m_nType, row.type);
        EXPECT_EQ(dialog.ScrollBar()->isEnabled(), row.scroll);
        EXPECT_EQ(dialog.Octaves()->isEnabled(), row.octaves);
        EXPECT_EQ(dialog.MoveNotes()->isEnabled(), row.moveNotes);
        EXPECT_EQ(dialog.HalfSteps()->isEnabled(), row.halfSteps);
        EXPECT_EQ(dialog.Enharmonic()->isEnabled(), row.halfSteps);
        // Voice stays disabled in all three rows because the part is still "All Parts"; the steps
        // after the loop enable it.
        EXPECT_FALSE(dialog.Voice()->isEnabled());
        EXPECT_EQ(dialog.Preview()->Type(), row.type);
    }
    // The loop ended on Key, so Change Pitch has to be chosen again before a single part can
    // enable Voice.
    dialog.TypeRadio(kTransposePitch)->click();
    dialog.Part()->setCurrentIndex(2);
    EXPECT_TRUE(dialog.Voice()->isEnabled()) << "one part under Change Pitch";
    // The box starts checked, so this click clears it, and the question about new chord symbols
    // has nothing left to apply to.
    dialog.TransposeSymbols()->click();
    EXPECT_FALSE(dialog.AskNewChordSymbol()->isEnabled());
}

TEST(TransposeDlg, ArrowKeysOnTheScrollBarChooseTheKey)
{
    CTransposeSheet sheet = freshSheet();
    CTransposeDlg dialog(sheet);
    dialog.show();
    // Sharps upwards: two steps up give D major.
    QTest::keyClick(dialog.ScrollBar(), Qt::Key_Up);
    QTest::keyClick(dialog.ScrollBar(), Qt::Key_Up);
    // Each press moves one fifth, 0 to 1 to 2, which is G and then D. The minor name is the
    // relative minor, so D major is paired with B minor.
    EXPECT_EQ(sheet.Choice().m_nKey, 2);
    EXPECT_EQ(dialog.MajorName()->text(), "D Major");
    EXPECT_EQ(dialog.MinorName()->text(), "B Minor");
    EXPECT_EQ(dialog.Preview()->Key(), 2);
    // Move Notes starts checked; clearing it replaces the direction with kStay and disables the
    // direction buttons, since notes that stay have no direction.
    dialog.MoveNotes()->click();
    EXPECT_EQ(sheet.Choice().m_Settings.m_nDirection, kStay);
    EXPECT_FALSE(dialog.DirectionRadio(kUp)->isEnabled());
}

TEST(TransposeDlg, OkWithFromPastThroughStaysOpenWithTheMessage)
{
    // Has to exist before accept is called, so that the message is recorded and does not wait for
    // a user.
    ScriptedMessageBox messages;
    CTransposeSheet sheet = freshSheet();
    CTransposeDlg dialog(sheet);
    dialog.show();
    dialog.show();
    dialog.From()->setValue(6);
    // 6 and 4 each lie within 1 to 8, so the spin boxes accept them and the conflict shows only
    // when OK compares the two.
    dialog.Through()->setValue(4);
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    // QDialog::Rejected is also 0, so the result alone cannot tell an open dialog from a cancelled
    // one; the visibility check above does.
    EXPECT_EQ(dialog.result(), 0);
    ASSERT_EQ(messages.Calls().size(), 1u);
    // The lower bound is the From value and the upper one the last measure, so the message names
    // what Through may be.
    EXPECT_EQ(messages.Calls()[0].Text(), "Please enter an integer between 6 and 8.");
    // Tab 1 is Limits, so the refusal leaves that page in front.
    EXPECT_EQ(dialog.Tabs()->currentIndex(), 1);
    // 7 lies within 6 to 8, so the second OK closes the dialog and the sheet holds the new range.
    dialog.Through()->setValue(7);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(sheet.Choice().m_nFrom, 6);
    EXPECT_EQ(sheet.Choice().m_nThrough, 7);
}
