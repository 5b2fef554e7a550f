// The MIDI combo boxes created in place, offscreen: the list's drop, Tab
// moving on to the next control, the empty undo group that ends an edit,
// the instrument names of a channel without a track, and those of a name
// set a score dialog chose.

#include "midi/playback/current_mid_doc.h"
#include "midi/playback/custom_instrument_names.h"
#include "midi/playback/mid_doc.h"
#include "midi/playback/midi_edit_combo.h"
#include "midi/sequence/channel_events.h"
#include "midi/sequence/edit_command.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace
{

// The combo is created between two line edits, so the focus chain runs before, combo, after, and
// the Tab checks at the end rest on that order.
TEST(MidiEditComboTest, InPlaceItDropsTwelveCellsAndTabMovesOn)
{
    QWidget row;
    row.resize(300, 100);
    auto* before = new QLineEdit(&row);
    // Made without a parent; CreateInPlace puts it under row, which deletes it with its other
    // children.
    auto* combo = new CMidiEditCombo;
    ASSERT_TRUE(combo->CreateInPlace(QRect(10, 10, 120, 20), &row, nullptr, 0, nullptr, 127));
    auto* after = new QLineEdit(&row);
    // Thirty items are more than the twelve cells shown, so the list has to scroll. The drop
    // height is twelve times the cell height passed in: 12 * 20 = 240.
    for (int i = 0; i < 30; ++i)
        combo->addItem(QString::number(i));
    EXPECT_EQ(combo->parentWidget(), &row);
    EXPECT_EQ(combo->geometry(), QRect(10, 10, 120, 14)) << "the field is 6 lower than the cell";
    EXPECT_EQ(combo->DropHeight(), 240);
    EXPECT_EQ(combo->palette().color(QPalette::Base), QColor(Qt::white));

    row.show();
    // hasFocus is true only inside the active window, so the focus checks below need this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&row));
    // Row 20 lies beyond the first twelve, so it is in sight only if opening the list scrolls to
    // it.
    combo->setCurrentIndex(20);
    combo->showPopup();
    const QWidget* list = combo->view()->window();
    EXPECT_EQ(list->height(), 240);
    // The list is a window of its own and its geometry is in screen coordinates, hence the mapping
    // of the field's lower edge.
    EXPECT_EQ(list->geometry().top(), combo->mapToGlobal(QPoint(0, combo->height())).y())
        << "the list drops from the field";
    EXPECT_TRUE(combo->view()->visualRect(combo->view()->currentIndex()).intersects(
        combo->view()->viewport()->rect()))
        << "the current item is in sight";
    combo->hidePopup();

    combo->setFocus();
    // A known index, so that a Tab handled by the combo as a key of its own would show as a
    // changed selection.
    combo->setCurrentIndex(3);
    QTest::keyClick(combo, Qt::Key_Tab);
    EXPECT_TRUE(after->hasFocus()) << "Tab goes to the next control";
    EXPECT_EQ(combo->currentIndex(), 3) << "and never reaches the combo";
    combo->setFocus();
    // With the last control hidden, the search for the next one has to wrap round the chain to the
    // first.
    after->hide();
    QTest::keyClick(combo, Qt::Key_Tab);
    EXPECT_TRUE(before->hasFocus()) << "after the last comes the first";
}

// Both rows work on one document. Each puts a marker into the redo list and ends an edit; whether
// the marker survives tells if a group was opened.
TEST(MidiEditComboTest, ClosingAnInPlaceEditOfAnEventMarksAnEmptyUndoGroup)
{
    CMidDoc doc(MidDocServices{});
    CMidiEditList& redo = doc.GetSequence().GetRedoList();
    // The combo gets a pointer to this event, which outlives each combo made in the loop.
    CProgramEvent program(0, 5);
    QWidget row;
    struct Row {
        const char* name;
        CMidiEvent* event;
        bool redoCleared;
    };
    const Row rows[] = {
        {"an event's edit ends with an empty group: nothing is left to redo", &program, true},
        {"without an event nothing is recorded", nullptr, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        redo.Clear();
        // Without something to redo, a cleared list and an untouched one would look the same.
        ASSERT_NE(redo.AppendMarker(kEditGroupBegin, 0), 0);
        auto* combo = new CMidiEditCombo;
        ASSERT_TRUE(combo->CreateInPlace(QRect(0, 0, 100, 20), &row, r.event, 0, nullptr, 0));
        // The list was not opened before; hidePopup alone ends the edit.
        combo->hidePopup();
        EXPECT_EQ(redo.IsEmpty(), r.redoCleared);
        EXPECT_TRUE(doc.GetSequence().GetUndoList().IsEmpty()) << "the empty group leaves no record";
        // Deleting a child takes it out of its parent, so row does not delete it a second time.
        delete combo;
    }
    redo.Clear();
}

TEST(InstrumentComboTest, WithoutATrackItListsTheGeneralMidiNames)
{
    // The current document is shared by the whole process; one left set could supply names of its
    // own.
    SetCurrentMidiDoc(nullptr);
    QWidget dialog;
    auto* combo = new CInstrumentCombo;
    ASSERT_TRUE(combo->CreateInPlace(QRect(0, 0, 100, 12), &dialog, nullptr, 0, nullptr, 127));
    // One item a program, so the item's index is the program number counted from 0.
    ASSERT_EQ(combo->count(), 128);
    EXPECT_EQ(combo->itemText(0), "Grand Piano");
    EXPECT_EQ(combo->itemText(40), "Violin");
    EXPECT_EQ(combo->itemText(127), "Gun Shot");
}

// One combo is refilled for each row. The count stays at 128, so a fill replaces the names before
// it instead of adding to them.
TEST(InstrumentComboTest, ANameSetNamesEveryProgramAsTheSetDoes)
{
    QWidget dialog;
    auto* combo = new CInstrumentCombo;
    ASSERT_TRUE(combo->CreateInPlace(QRect(0, 0, 100, 12), &dialog, nullptr, 0, nullptr, 127));
    struct Row {
        int set;
        int program;
        const char* name;
    };
    const Row rows[] = {
        {1, 0, "Acou Piano 1"}, // MT32
        {0, 0, "Grand Piano"},  // General Midi again
        {1, 40, "Echo Bell"},
        {4, 40, "41"},    // Numeric: the number counted from 1
        {5, 0, "- 1 -"},  // Custom: the user named no program 0
        {5, 1, "Harpsichord d'amore"},
        {0, 127, "Gun Shot"},
    };
    // The user's names for the Custom rows; the process's are put back after.
    const QTemporaryDir folder;
    const std::string kept = folder.filePath("kept.cif").toStdString();
    const std::string ours = folder.filePath("ours.cif").toStdString();
    // The stream is a temporary: it closes at the end of the statement, so the file is complete
    // before it is read back. The names must be saved before the load below replaces them.
    std::ofstream(kept, std::ios::binary)
        << FormatCustomNames(CustomNames().aInstruments, CustomNames().aDrums);
    std::ofstream(ours, std::ios::binary) << "[InstrumentNames]\r\n1=Harpsichord d'amore\r\n";
    ASSERT_EQ(LoadCustomNames(ours), 1);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.set);
        combo->FillNameSet(r.set);
        ASSERT_EQ(combo->count(), 128);
        EXPECT_EQ(combo->itemText(r.program).toStdString(), r.name);
    }
    // Has to happen while folder exists, since its destructor removes the directory and the saved
    // names with it.
    EXPECT_EQ(LoadCustomNames(kept), 1);
}

} // namespace
