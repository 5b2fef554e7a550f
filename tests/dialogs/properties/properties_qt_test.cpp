// The properties dialogs on Qt's offscreen platform, driven through their
// controls: read-only mirrors, the sliders' order, "Reset Defaults" that a
// Cancel takes back, the tabs of Note Properties with the beam side, the
// trill's enabling rule, the arpeggio slider, and the colour choosers'
// shared custom colours.

#include "dialogs/properties/arpeggio_properties_qt.h"
#include "dialogs/properties/note_properties_qt.h"
#include "dialogs/properties/object_properties_qt.h"
#include "dialogs/properties/trill_properties_qt.h"
#include "dialogs/stem_prop_dlg.h"
#include "platform/custom_colours.h"
#include "platform/vov_document_block.h"
#include "view/ui/ov_color_dlg.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

namespace
{

// The defaults 40 and 80 differ from both the opening values and the factory pair 50 and 105, so a
// test can tell Back to Default from Reset Defaults. bHideNone keeps its initial value, which
// hides the None box.
ObjectPropertiesDlg hairpinRecord()
{
    ObjectPropertiesDlg d;
    d.nCaptionId = kIdsHairpinProperties;
    d.nCheckTextId = kIdsAllHairpins;
    d.nFirstLabelId = kIdsStartLabel;
    d.nSecondLabelId = kIdsEndingLabel;
    d.bSecondAtLeastFirst = true;
    d.nMinimum = 10;
    d.nMaximum = 127;
    d.nFirst = 50;
    d.nSecond = 105;
    d.nDefaultFirst = 40;
    d.nDefaultSecond = 80;
    d.nFactoryFirst = 50;
    d.nFactorySecond = 105;
    return d;
}

} // namespace

TEST(ObjectPropertiesQt, OpensWithTheRecordAndMirrorsTheSliders)
{
    ObjectPropertiesDlg record = hairpinRecord();
    // The dialog is never shown in this test. The checks therefore use isHidden, which reports an
    // explicit hide, since isVisible would be false for every child.
    CObjectPropertiesDlg dialog(record, nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Hairpin Properties"));
    EXPECT_EQ(dialog.FirstLabel()->text(), QStringLiteral("Start:"));
    EXPECT_EQ(dialog.ApplyToAllBox()->text(),
              QStringLiteral("Apply this velocity range to all Hairpins?"));
    EXPECT_TRUE(dialog.FirstMirror()->isReadOnly());
    EXPECT_EQ(dialog.FirstMirror()->text(), QStringLiteral("50"));
    EXPECT_EQ(dialog.SecondMirror()->text(), QStringLiteral("105"));
    EXPECT_TRUE(dialog.NoneBox()->isHidden());
    // Setting the value in code sends the same change signal as dragging. 120 passes the second
    // slider's 105, so that slider and its mirror must both move.
    dialog.FirstSlider()->setValue(120);
    EXPECT_EQ(dialog.SecondSlider()->value(), 120) << "the second follows";
    EXPECT_EQ(dialog.SecondMirror()->text(), QStringLiteral("120"));
    QTest::mouseClick(dialog.BackToDefaultButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.FirstMirror()->text(), QStringLiteral("40"));
    EXPECT_EQ(dialog.SecondSlider()->value(), 80);
    // Only now does the record get the edited pair. It receives 40 and 80 from Back to Default,
    // not the 120 set in between.
    dialog.accept();
    EXPECT_EQ(record.nFirst, 40);
    EXPECT_EQ(record.nSecond, 80);
}

TEST(ObjectPropertiesQt, ResetDefaultsReachesTheCallerOnlyThroughOk)
{
    ObjectPropertiesDlg record = hairpinRecord();
    {
        // The inner block destroys the cancelled dialog before the next one opens on the same
        // record, which must still have its old defaults of 40 and 80.
        CObjectPropertiesDlg dialog(record, nullptr);
        QTest::mouseClick(dialog.ResetDefaultsButton(), Qt::LeftButton);
        dialog.reject();
    }
    EXPECT_FALSE(record.bDefaultsReset);
    EXPECT_EQ(record.nDefaultFirst, 40);
    CObjectPropertiesDlg dialog(record, nullptr);
    QTest::mouseClick(dialog.ResetDefaultsButton(), Qt::LeftButton);
    // The same click as before, but closed with OK: the factory pair becomes the default pair, and
    // bDefaultsReset tells the caller that it happened.
    dialog.accept();
    EXPECT_TRUE(record.bDefaultsReset);
    EXPECT_EQ(record.nDefaultFirst, 50);
    EXPECT_EQ(record.nDefaultSecond, 105);
}

TEST(ObjectPropertiesQt, ASlurShowsOneRowAndNone)
{
    ObjectPropertiesDlg record;
    record.nCaptionId = kIdsSlurProperties;
    record.nSecondLabelId = kIdsExtendLabel;
    // With the first row hidden, the slur uses only the second value. nDefaultSecond is not set
    // here and stays 0, which lies below the minimum of 10.
    record.bHideFirstRow = true;
    record.bHideNone = false;
    record.bDefaultNone = true;
    record.nMinimum = 10;
    record.nMaximum = 50;
    record.nSecond = 5; // below the range: opens at its end
    CObjectPropertiesDlg dialog(record, nullptr);
    EXPECT_TRUE(dialog.FirstSlider()->isHidden());
    EXPECT_FALSE(dialog.NoneBox()->isHidden());
    EXPECT_EQ(dialog.SecondMirror()->text(), QStringLiteral("10"));
    // Ticking None disables the slider and a second click enables it again, so the box is clear
    // when Back to Default has to tick it.
    QTest::mouseClick(dialog.NoneBox(), Qt::LeftButton);
    EXPECT_FALSE(dialog.SecondSlider()->isEnabled());
    QTest::mouseClick(dialog.NoneBox(), Qt::LeftButton);
    EXPECT_TRUE(dialog.SecondSlider()->isEnabled());
    QTest::mouseClick(dialog.BackToDefaultButton(), Qt::LeftButton);
    EXPECT_TRUE(dialog.NoneBox()->isChecked()) << "the default None";
    EXPECT_FALSE(dialog.SecondSlider()->isEnabled());
    // The number is written back even with None ticked, and it is 10 rather than the default 0,
    // because the slider can't go below its minimum.
    dialog.accept();
    EXPECT_TRUE(record.bNone);
    EXPECT_EQ(record.nSecond, 10) << "a default of 0 held to the range";
}

TEST(TrillPropertiesQt, FixedDurationDisablesTheValue)
{
    TrillPropDlg record;
    // 0x05 has no mode bit, so it opens as a fixed duration of 5. The value is still shown but
    // can't be changed.
    record.SetFromByte(0x05);
    CTrillPropDlg dialog(record, nullptr);
    EXPECT_TRUE(dialog.ModeButton(kTrillFixedDuration)->isChecked());
    EXPECT_FALSE(dialog.ValueSlider()->isEnabled());
    EXPECT_TRUE(dialog.ValueMirror()->isReadOnly());
    EXPECT_EQ(dialog.ValueMirror()->text(), QStringLiteral("5"));
    // Changing the mode has to enable the slider at once. The new mode and the value 8 then pack
    // into 0x40 plus 8, which is 0x48.
    QTest::mouseClick(dialog.ModeButton(kTrillFixedDivisions), Qt::LeftButton);
    EXPECT_TRUE(dialog.ValueSlider()->isEnabled());
    dialog.ValueSlider()->setValue(8);
    EXPECT_EQ(dialog.ValueMirror()->text(), QStringLiteral("8"));
    dialog.accept();
    EXPECT_EQ(record.ToByte(), 0x48);
}

TEST(TrillPropertiesQt, ResetDefaultsStoresAtOnceEvenOnCancel)
{
    // This test has no fixture to restore the block, so it keeps its own copy and puts it back at
    // the end. The checks in between don't leave the test early.
    const VovDocumentBlock saved = g_VovDocBlock;
    g_VovDocBlock.SetByte(98, 0x10);
    TrillPropDlg record;
    CTrillPropDlg dialog(record, nullptr);
    // Unlike the two-value dialog, which holds its reset until OK, this button writes the block
    // directly, so the Cancel that follows can't undo it.
    QTest::mouseClick(dialog.ResetDefaultsButton(), Qt::LeftButton);
    dialog.reject();
    EXPECT_EQ(g_VovDocBlock.Byte(98), 132);
    g_VovDocBlock = saved;
}

TEST(NotePropertiesQt, TabsFollowTheStemAndTheBeamTabShowsItsRadios)
{
    StemRecord stem{};
    // One flag for each of two tabs: 0x20 brings up Tenuto, and the unequal beam counts 2 and 1
    // bring up Beam. The playback byte 0x99 opens as 125 with the "don't use" box ticked.
    stem.m_bArticulations = 0x20;
    stem.m_abPlayback[1] = 0x99;
    stem.m_bBeams = 0x21;
    CStemPropDlgModel model;
    model.LoadFromStem(stem);
    CStemPropDlg dialog(model, nullptr);
    dialog.show();
    ASSERT_EQ(dialog.Tabs()->count(), 2);
    EXPECT_EQ(dialog.Tabs()->tabText(0), QStringLiteral("Tenuto"));
    EXPECT_EQ(dialog.Tabs()->tabText(1), QStringLiteral("Beam"));
    EXPECT_EQ(dialog.ValueSlider()->value(), 125);
    EXPECT_TRUE(dialog.DontUseBox()->isChecked());
    EXPECT_EQ(dialog.DontUseBox()->text(), QStringLiteral("Do not lengthen note duration."));
    // The tick disables the slider but doesn't clear it, so 125 is still there to be written back.
    EXPECT_FALSE(dialog.ValueSlider()->isEnabled());
    EXPECT_TRUE(dialog.ValueMirror()->isReadOnly());
    EXPECT_TRUE(dialog.LeftBeamButton()->isHidden());
    // The tabs share one set of controls, and changing the tab shows or hides them: the radios
    // appear and the slider goes. The left one is checked because 2 is the larger count.
    dialog.Tabs()->setCurrentIndex(1);
    EXPECT_FALSE(dialog.LeftBeamButton()->isHidden());
    EXPECT_TRUE(dialog.ValueSlider()->isHidden());
    EXPECT_TRUE(dialog.LeftBeamButton()->isChecked());
    dialog.RightBeamButton()->click();
    // The dialog's OK only puts the controls back into the model. The caller then runs Accept and
    // StoreToStem, in that order, to get the bytes into the stem.
    dialog.accept();
    model.Accept();
    model.StoreToStem(stem);
    EXPECT_EQ(stem.m_bBeams, 0x12);
    // The tenuto values have to survive the switch to the Beam tab: 125 less 100 is 25, and 0x80
    // for the tick gives 0x99 again.
    EXPECT_EQ(stem.m_abPlayback[1], 0x99) << "the tenuto tab kept its values";
}

TEST(ArpeggioPropertiesQt, TheSliderGivesTheSpread)
{
    ArpeggioPropDlg record;
    // The slider works in positions, not in spread values: 96 is position 3, and position 0 comes
    // back as a spread of 0.
    record.SetSpreadValue(96);
    CArpeggioPropDlg dialog(record, nullptr);
    EXPECT_EQ(dialog.SpreadSlider()->value(), 3);
    dialog.SpreadSlider()->setValue(0);
    QTest::mouseClick(dialog.AllArpeggiosBox(), Qt::LeftButton);
    dialog.accept();
    EXPECT_EQ(record.GetSpreadValue(), 0);
    EXPECT_TRUE(record.bApplyToAll);
}

TEST(ColourChoosers, ShareOneListOfCustomColours)
{
    ResetCustomColours();
    // The two choosers are never shown; constructing them is enough to enter their colours in the
    // list. They take the first free slots, 7 and 8.
    const COVColorDlg first(0x00102030, nullptr);
    const COVColorDlg second(0xff405060, nullptr);
    EXPECT_EQ(CustomColours()[7], 0x00102030u);
    EXPECT_EQ(CustomColours()[8], 0x00405060u) << "the top byte cleared";
    // Copies the shared list into Qt's own custom colours. The red part is in the lowest byte, so
    // 0x00102030 becomes red 0x30, green 0x20 and blue 0x10.
    COVColorDlg::LoadCustomColours();
    EXPECT_EQ(QColorDialog::customColor(7), QColor(0x30, 0x20, 0x10));
    EXPECT_EQ(QColorDialog::customColor(0), QColor(0xff, 0xff, 0xf0));
    EXPECT_EQ(QColorDialog::customColor(9), QColor(Qt::white)) << "a free slot";
    ResetCustomColours();
}
