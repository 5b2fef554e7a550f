// The MIDI Devices dialog, the device combo box and the play range dialog
// over fake device lists, offscreen.

#include "midi/playback/midi_device_combo.h"
#include "midi/playback/midi_devices_dialog.h"
#include "midi/playback/play_range_dialog.h"
#include "support/scripted_message_box.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <gtest/gtest.h>

namespace
{

// Gives the labels in row order, so that one comparison checks their number, text and order.
QStringList texts(const QListWidget& list)
{
    QStringList shown;
    for (int row = 0; row < list.count(); ++row)
        shown << list.item(row)->text();
    return shown;
}

// The common start: the first mask is for the inputs, the second for the outputs, and bit n stands
// for row n. Here 1 and 1 select the keyboard and the synthesizer.
MidiDevicesStart oneOutput()
{
    MidiDevicesStart start;
    start.aInputs = {"Keyboard"};
    start.aOutputs = {"Built-in Synthesizer", "External Synth"};
    start.masks = {1, 1};
    return start;
}

} // namespace

TEST(MidiDevicesDialogTest, ListsTheDevicesWithTheirMasks)
{
    MidiDevicesStart start = oneOutput();
    // Without the keyboard, input i sits in row i and its bit in the mask is bit i.
    start.aInputs.clear();
    for (int i = 0; i < 40; ++i)
        start.aInputs.push_back("In " + std::to_string(i));
    // Bit 2 for the inputs and bit 1 for the outputs. An untouched dialog has to hand both masks
    // back as they came.
    start.masks = {0b100, 0b10};
    CMidiDevicesDlg dialog(start, nullptr);
    EXPECT_EQ(dialog.InputList()->count(), 32) << "inputs above 31 are not listed";
    EXPECT_EQ(texts(*dialog.OutputList()),
              (QStringList{"Built-in Synthesizer", "External Synth"}));
    EXPECT_TRUE(dialog.InputList()->item(2)->isSelected());
    EXPECT_EQ(dialog.GetChoice().dwInputs, 0b100u);
    EXPECT_EQ(dialog.GetChoice().dwOutputs, 0b10u);
}

// The steps build on one another: each starts from the selection the rules left after the step
// before.
TEST(MidiDevicesDialogTest, OutputSelectionRules)
{
    CMidiDevicesDlg dialog(oneOutput(), nullptr);
    QListWidget& outputs = *dialog.OutputList();
    // The synthesizer and the device ticked: only the synthesizer stays.
    outputs.item(1)->setSelected(true);
    EXPECT_EQ(dialog.GetChoice().dwOutputs, 1u);
    // Unticking everything ticks the synthesizer again.
    outputs.clearSelection();
    EXPECT_EQ(dialog.GetChoice().dwOutputs, 1u);
    EXPECT_TRUE(outputs.item(0)->isSelected());
    // The device alone may be chosen.
    outputs.item(0)->setSelected(false);
    EXPECT_TRUE(outputs.item(0)->isSelected());
    // Clearing the only selected row brings it back, and adding the device beside it drops the
    // device. ClearAndSelect swaps the two in one change, so neither rule applies.
    outputs.setCurrentRow(1, QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(dialog.GetChoice().dwOutputs, 0b10u);
}

TEST(MidiDeviceComboTest, ListsTheEnabledDevices)
{
    const std::vector<std::string> names = {"Built-in Synthesizer", "Port B", "Port C"};
    CMidiDeviceCombo combo(nullptr);
    // The first argument, 2, is the device asked for; the mask of the first fill does not enable
    // it.
    combo.Create(2, false, true, false);
    // A single enabled port with "All devices" allowed shows only itself.
    ASSERT_TRUE(combo.FillFrom(names, 0b010));
    ASSERT_EQ(combo.count(), 1);
    EXPECT_EQ(combo.itemText(0), "B");
    EXPECT_EQ(combo.GetSelectedDevice(), 1) << "the device asked for is absent: the first";

    // In this mode the label is the whole name, "Port C", where the first fill showed just "B".
    combo.m_nLabelMode = 2;
    // Devices 0 and 2 plus the row for all devices make three. The row of the fill before is gone,
    // so a fill starts from an empty list.
    ASSERT_TRUE(combo.FillFrom(names, 0b101));
    EXPECT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.itemText(0), "All devices");
    EXPECT_TRUE(combo.SelectDevice(2));
    EXPECT_EQ(combo.currentText(), "Port C");
    // SelectDevice takes a device number, not a row. Device 1 is not enabled, so the call fails
    // and device 2 stays selected.
    EXPECT_FALSE(combo.SelectDevice(1));
    EXPECT_EQ(combo.GetSelectedDevice(), 2);
    EXPECT_FALSE(combo.FillFrom(names, 0)) << "nothing enabled: nothing added";
}

TEST(PlayRangeDialogTest, RangeControlsFollowTheRadioButtons)
{
    // In order: first and last measure, from and to, play all, loop.
    CPlayRangeDlg dialog({1, 12, 3, 5, false, true}, nullptr);
    EXPECT_TRUE(dialog.RangeButton()->isChecked());
    EXPECT_TRUE(dialog.LoopBox()->isChecked());
    EXPECT_TRUE(dialog.FromBox()->isEnabled());
    dialog.AllButton()->click();
    // The casts give the list one element type; the four pointers differ in type, and a braced
    // list could not be deduced from them.
    for (QWidget* widget : {static_cast<QWidget*>(dialog.FromBox()),
                            static_cast<QWidget*>(dialog.ToBox()),
                            static_cast<QWidget*>(dialog.FirstButton()),
                            static_cast<QWidget*>(dialog.LastButton())})
        EXPECT_FALSE(widget->isEnabled());
    EXPECT_TRUE(dialog.GetChoice().bPlayAll);
    // The First and Last buttons are disabled while all is played, and a click on a disabled
    // button does nothing, so the range comes back first.
    dialog.RangeButton()->click();
    EXPECT_TRUE(dialog.ToBox()->isEnabled());
    dialog.FirstButton()->click();
    dialog.LastButton()->click();
    EXPECT_EQ(dialog.GetChoice(), (PlayRangeChoice{1, 12, 1, 12, false, true}));
}

TEST(PlayRangeDialogTest, OkRefusesToBelowFrom)
{
    ScriptedMessageBox box;
    // To is 2: inside 1 to 12, but below From, which is 3.
    CPlayRangeDlg dialog({1, 12, 3, 2, false, false}, nullptr);
    dialog.accept();
    // Rejected is also the result of a dialog that has not ended, so it shows here that accept
    // returned without closing.
    EXPECT_EQ(dialog.result(), QDialog::Rejected) << "still open";
    ASSERT_EQ(box.Calls().size(), 1u);
    // The lower limit named is From, 3, not the first measure, 1.
    EXPECT_EQ(box.Calls()[0].Text(), "Please enter an integer between 3 and 12.");
    dialog.ToBox()->setValue(4);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.GetChoice().nTo, 4);
}
