// The Instrument Settings dialog and the Custom Instrument Names dialog
// offscreen, over a table of three ports: banks beyond a port's
// definitions, every bank of every port, the bank edit's rules, and the
// custom names edited in place, loaded and saved.

#include "midi/playback/custom_instrument_names.h"
#include "midi/playback/custom_names_dlg.h"
#include "midi/playback/instrument_names.h"
#include "midi/playback/instrument_settings_dlg.h"
#include "midi/playback/midi_device_combo.h"
#include "midi/playback/midi_device_masks.h"
#include "support/scripted_message_box.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <gtest/gtest.h>

namespace
{

// Drives the two dialogs with simulated clicks and keys, then checks their widgets and the tables
// they leave behind. The fixture names three ports in the output device table and gives m_Start a
// copy with banks of its own, from which startAt prepares the opening state of a settings dialog.
// After accept() the edited definitions are read from the dialog's Table(). The device table and
// the custom names are shared by the process, so the fixture restores the table and the names
// dialog's test clears the names before it starts.
class InstrumentSettingsDialog : public ::testing::Test
{
protected:
    InstrumentSettingsDialog() : m_SavedTable(GetOutputDeviceTable())
    {
        MidiOutputTable& table = GetOutputDeviceTable();
        table.nCount = 3;
        table.aRows[0].strName = "Built-in Synthesizer";
        table.aRows[1].strName = "Port B";
        table.aRows[2].strName = "Port C";
        // The second byte has one bit for each of the three ports, which makes them all available
        // to the port combo.
        SetMaskBytes({1, 0b111});
        // Copied once the count and names are in place. The definitions below go into this copy
        // alone, so the shared table keeps the ones it had.
        m_Start.table = table;
        // The place in the list is the bank number. The fields are the program set, the drum set
        // and the drum channels, bit n for channel n: 0x0200 is channel 9, 0x0001 channel 0.
        m_Start.table.aRows[1].aDefinitions = {{1, 8, 0x0200}, {2, 9, 0x0001}};
        m_Start.table.aRows[2].aDefinitions = {{0, 7, 0x0200}, {3, 7, 0}, {3, 9, 0x8000}};
    }
    ~InstrumentSettingsDialog() override
    {
        GetOutputDeviceTable() = m_SavedTable;
        SetMaskBytes({1, 1});
    }

    // A negative port means all devices and a negative bank all banks. m_Start itself stays
    // unchanged, so a test may ask for several starts.
    InstrumentSettingsStart startAt(int port, int bank) const
    {
        InstrumentSettingsStart start = m_Start;
        start.nPort = port;
        start.nDefinition = bank;
        start.bAll = bank < 0;
        return start;
    }

    static void typeBank(CInstrumentSettingsDlg& dialog, const QString& text)
    {
        // With the old number selected, the first key replaces it instead of adding to it.
        dialog.BankEdit()->selectAll();
        QTest::keyClicks(dialog.BankEdit(), text);
        QTest::keyClick(dialog.BankEdit(), Qt::Key_Return);
    }

    MidiOutputTable m_SavedTable;
    InstrumentSettingsStart m_Start;
    ScriptedMessageBox m_Box;
};

// Port 2, bank 2 is the definition {3, 9, 0x8000}: Yamaha XG, its drum set, and channel 15 as the
// one drum channel. All devices takes item 0 of the port combo, so device 1 is item 2.
TEST_F(InstrumentSettingsDialog, OpensOnTheAskedPortAndBank)
{
    CInstrumentSettingsDlg dialog(startAt(2, 2), nullptr);
    EXPECT_EQ(dialog.PortCombo()->GetSelectedDevice(), 2);
    EXPECT_EQ(dialog.PortCombo()->itemText(0), "All devices");
    EXPECT_EQ(dialog.PortCombo()->itemText(2), "B") << "ports are shown as letters";
    EXPECT_EQ(dialog.BankEdit()->text(), "2");
    EXPECT_FALSE(dialog.AllBanks()->isChecked());
    EXPECT_EQ(dialog.InstrumentCombo()->currentText(), "Yamaha XG");
    EXPECT_EQ(dialog.DrumCombo()->currentText(), "Yamaha XG Drums");
    for (int c = 0; c < 16; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(dialog.DrumRadio(c)->isChecked(), c == 15);
        EXPECT_EQ(dialog.InstrumentRadio(c)->isChecked(), c != 15);
    }
}

// Port 1 has banks 0 and 1. Asking for bank 5 leaves the values of bank 0 on show, and accepting
// writes them, with the change made meanwhile, as a new bank.
TEST_F(InstrumentSettingsDialog, ABankBeyondTheDefinitionsShowsTheLastValuesAndIsCreatedOnOk)
{
    CInstrumentSettingsDlg dialog(startAt(1, 0), nullptr);
    EXPECT_EQ(dialog.InstrumentCombo()->currentIndex(), 1);
    typeBank(dialog, "5");
    EXPECT_EQ(dialog.Bank(), 5);
    EXPECT_EQ(dialog.InstrumentCombo()->currentIndex(), 1) << "the values loaded last";
    // The drum combo lists drum sets alone, so its index is the set number less kFirstDrumSet.
    EXPECT_EQ(dialog.DrumCombo()->currentIndex(), 8 - kFirstDrumSet);
    dialog.DrumRadio(3)->click();
    dialog.accept();
    const auto& definitions = dialog.Table().aRows[1].aDefinitions;
    // Banks 0 to 5 make six definitions; 2, 3 and 4 are filled in to reach bank 5.
    ASSERT_EQ(definitions.size(), 6U);
    // Channel 3 is bit 0x0008, and joined to the 0x0200 of bank 0 it gives 0x0208.
    EXPECT_EQ(definitions[5], (MidiInstrumentDefinition{1, 8, 0x0208}));
    EXPECT_EQ(definitions[1], (MidiInstrumentDefinition{2, 9, 0x0001})) << "others untouched";
    EXPECT_EQ(definitions[3], definitions[0]) << "a skipped bank reads as the default";
}

TEST_F(InstrumentSettingsDialog, AllDevicesWithAllBanksWritesEveryBankOfEveryPort)
{
    CInstrumentSettingsDlg dialog(startAt(-1, -1), nullptr);
    EXPECT_EQ(dialog.Port(), -1);
    EXPECT_EQ(dialog.Bank(), -1);
    EXPECT_TRUE(dialog.AllBanks()->isChecked());
    EXPECT_FALSE(dialog.AllBanks()->isEnabled()) << "every port means every bank";
    EXPECT_FALSE(dialog.BankEdit()->isEnabled());
    EXPECT_TRUE(dialog.BankEdit()->text().isEmpty());
    // Index 4 is program set 4 here, but drum set 10 in the next combo, whose list starts at set
    // 6.
    dialog.InstrumentCombo()->setCurrentIndex(4);
    dialog.DrumCombo()->setCurrentIndex(4);
    dialog.DrumRadio(0)->click();
    dialog.accept();
    // The click on channel 0 adds bit 0x0001 to the channel 9 that was already set, which gives
    // 0x0201.
    const MidiInstrumentDefinition expected{4, 10, 0x0201};
    // Port 0 has its default definition alone; ports 1 and 2 have the two and three given by the
    // fixture.
    const std::size_t counts[] = {1, 2, 3};
    for (int port = 0; port < 3; ++port) {
        SCOPED_TRACE(port);
        const auto& definitions = dialog.Table().aRows[static_cast<std::size_t>(port)].aDefinitions;
        ASSERT_EQ(definitions.size(), counts[port]) << "no bank is added";
        for (const MidiInstrumentDefinition& definition : definitions)
            EXPECT_EQ(definition, expected);
    }
    EXPECT_EQ(dialog.Table().aRows[3].aDefinitions.size(), 1U);
    EXPECT_EQ(dialog.Table().aRows[3].aDefinitions[0], MidiInstrumentDefinition{})
        << "a port not listed keeps its default";
}

TEST_F(InstrumentSettingsDialog, TheBankEditTakesDigitsOnlyAndStopsAtTheHighestBank)
{
    CInstrumentSettingsDlg dialog(startAt(1, 1), nullptr);
    // End drops any selection, so the letter is added after the 1 rather than typed over it.
    QTest::keyClick(dialog.BankEdit(), Qt::Key_End);
    QTest::keyClicks(dialog.BankEdit(), "x");
    EXPECT_EQ(dialog.BankEdit()->text(), "1") << "a letter is undone";
    QTest::keyClick(dialog.BankEdit(), Qt::Key_End);
    QTest::keyClick(dialog.BankEdit(), Qt::Key_Backspace);
    EXPECT_EQ(dialog.BankEdit()->text(), "1") << "an empty bank is undone";

    struct Row {
        const char* typed;
        int bank;
    };
    // The rows share one dialog, and the last leaves bank 0, where the scroll bar steps below
    // begin. 99999 is brought down to the highest bank.
    const Row rows[] = {{"42", 42}, {"16383", 16383}, {"99999", 16383}, {"0", 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.typed);
        typeBank(dialog, row.typed);
        EXPECT_EQ(dialog.Bank(), row.bank);
        EXPECT_EQ(dialog.BankEdit()->text(), QString::number(row.bank));
    }

    // The scroll bar: up adds one, down takes one, within 0..16383.
    dialog.BankScroll()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // Add is the bar's step down, which lowers the bank, and at 0 there is nothing lower. The Sub
    // step after it raises the bank to 1.
    EXPECT_EQ(dialog.Bank(), 0);
    dialog.BankScroll()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(dialog.Bank(), 1);
    typeBank(dialog, "16383");
    dialog.BankScroll()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    // A step up from the highest bank stays there and does not wrap round to 0.
    EXPECT_EQ(dialog.Bank(), 16383);

    dialog.AllBanks()->click();
    EXPECT_EQ(dialog.Bank(), -1);
    EXPECT_FALSE(dialog.BankScroll()->isEnabled());
    dialog.AllBanks()->click();
    // Leaving all banks goes to bank 0, not back to the 16383 shown before.
    EXPECT_EQ(dialog.Bank(), 0);
}

TEST_F(InstrumentSettingsDialog, LoadAndSaveTheCustomNames)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString good = folder.filePath("names.CIF");
    std::ofstream(good.toStdString()) << "[InstrumentNames]\r\n0=Celeste\r\n";
    const QString foreign = folder.filePath("other.CIF");
    std::ofstream(foreign.toStdString()) << "[Fonts]\r\n0=Arial\r\n";

    CInstrumentSettingsDlg dialog(startAt(1, 0), nullptr);
    QString answer;
    // Stands in for the file dialog. It reads answer by reference, so setting that variable before
    // a click decides which file the button gets.
    dialog.m_fnChooseFile = [&answer](bool, const QString&) { return answer; };

    // The file that fails comes first, while the combo still shows set 1, so an unwanted switch to
    // the custom set would be seen.
    answer = foreign;
    dialog.LoadButton()->click();
    ASSERT_EQ(m_Box.Calls().size(), 1U);
    EXPECT_EQ(m_Box.Calls()[0].Text(), "Cannot load instrument names from file:\n" + foreign.toStdString());
    EXPECT_EQ(dialog.InstrumentCombo()->currentIndex(), 1) << "nothing loaded, nothing chosen";

    answer = good;
    dialog.LoadButton()->click();
    EXPECT_EQ(CustomNames().aInstruments[0], "Celeste");
    EXPECT_EQ(dialog.InstrumentCombo()->currentText(), "Custom");
    // Both combos move to their custom sets, although the file has no drum section.
    EXPECT_EQ(dialog.DrumCombo()->currentIndex(), kCustomDrumSet - kFirstDrumSet);

    answer = folder.filePath("saved.CIF");
    // Both combos stand on the custom sets now, so those names are what is saved.
    dialog.SaveButton()->click();
    ASSERT_EQ(LoadCustomNames(answer.toStdString()), 1);
    EXPECT_EQ(CustomNames().aInstruments[0], "Celeste");

    // A folder cannot be written as a file, so this save fails. Its message is the second because
    // m_Box lasts for the whole test and still holds the one from the failed load.
    answer = folder.path();
    dialog.SaveButton()->click();
    ASSERT_EQ(m_Box.Calls().size(), 2U);
    EXPECT_EQ(m_Box.Calls()[1].Text(), "Cannot save instrument names to file:\n" + answer.toStdString());
}

// Takes one dialog through an edit, a cancelled edit, a set taken over and a clear, in an order
// where later checks rely on earlier steps. WorkingName takes the tab, 0 for programs and 1 for
// drums, and then the line; the shared names are checked after accept().
TEST(CustomNamesDialog, EditsInPlaceAndTakesNamesFromASet)
{
    for (int i = 0; i < kCustomNameCount; ++i) {
        SetCustomInstrumentName(i, "");
        SetCustomDrumName(i, "");
    }
    SetCustomDrumName(35, "Kick");
    CCustomNamesDlg dialog(nullptr);
    ASSERT_EQ(dialog.List()->count(), 128);
    // A line is the number counted from 1, a tab and the name, which is empty here.
    EXPECT_EQ(dialog.List()->item(0)->text(), "1\t");
    EXPECT_EQ(dialog.SetCombo()->count(), 5);
    EXPECT_FALSE(dialog.EditButton()->isEnabled()) << "no line chosen";

    dialog.List()->setCurrentRow(0);
    ASSERT_TRUE(dialog.BeginEdit());
    // The list and the Take button are off while a name is edited, so neither can change the line
    // under the editor.
    EXPECT_FALSE(dialog.List()->isEnabled());
    EXPECT_FALSE(dialog.TakeButton()->isEnabled());
    dialog.Editor()->setText(QStringLiteral("Pianette"));
    // Down keeps the text typed so far and then opens the editor on the line below.
    QTest::keyClick(dialog.Editor(), Qt::Key_Down);
    EXPECT_EQ(dialog.WorkingName(0, 0), "Pianette");
    EXPECT_TRUE(dialog.IsEditing()) << "Down edits the next line";
    EXPECT_EQ(dialog.List()->currentRow(), 1);
    dialog.Editor()->setText(QStringLiteral("Not kept"));
    dialog.reject();
    EXPECT_FALSE(dialog.IsEditing()) << "Cancel while editing only ends the editing";
    EXPECT_EQ(dialog.WorkingName(0, 1), "");
    EXPECT_EQ(dialog.List()->item(0)->text(), "1\tPianette");

    dialog.Tabs()->setCurrentIndex(1);
    // The choice of sets follows the tab: four of the six drum sets are offered here, against five
    // sets for programs.
    EXPECT_EQ(dialog.SetCombo()->count(), 4);
    EXPECT_EQ(dialog.List()->item(35)->text(), "36\tKick");
    dialog.SetCombo()->setCurrentIndex(0); // General Midi Drums
    dialog.TakeButton()->click();
    EXPECT_EQ(dialog.WorkingName(1, 35), "Acou Bass Drum");
    EXPECT_EQ(dialog.WorkingName(1, 34), "");
    // Clears the tab shown and no other: Pianette on the programs tab is still there after
    // accept().
    dialog.ClearAllButton()->click();
    EXPECT_EQ(dialog.WorkingName(1, 35), "");

    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(CustomNames().aInstruments[0], "Pianette");
    // Key 35 held Kick at the start, so an empty name here shows that accepting writes cleared
    // names too.
    EXPECT_EQ(CustomNames().aDrums[35], "");
}

} // namespace
