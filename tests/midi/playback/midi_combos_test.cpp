// The MIDI combo boxes created in place, offscreen: the list's drop, Tab
// moving on to the next control, and the instrument names of a channel
// without a track.

#include "midi/playback/current_mid_doc.h"
#include "midi/playback/midi_edit_combo.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace
{

TEST(MidiEditComboTest, InPlaceItDropsTwelveCellsAndTabMovesOn)
{
    QWidget row;
    row.resize(300, 100);
    auto* before = new QLineEdit(&row);
    auto* combo = new CMidiEditCombo;
    ASSERT_TRUE(combo->CreateInPlace(QRect(10, 10, 120, 20), &row, nullptr, 0, nullptr, 127));
    auto* after = new QLineEdit(&row);
    for (int i = 0; i < 30; ++i)
        combo->addItem(QString::number(i));
    EXPECT_EQ(combo->parentWidget(), &row);
    EXPECT_EQ(combo->geometry(), QRect(10, 10, 120, 14)) << "the field is 6 lower than the cell";
    EXPECT_EQ(combo->DropHeight(), 240);
    EXPECT_EQ(combo->palette().color(QPalette::Base), QColor(Qt::white));

    row.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&row));
    combo->showPopup();
    EXPECT_EQ(combo->view()->window()->height(), 240);
    combo->hidePopup();

    combo->setFocus();
    combo->setCurrentIndex(3);
    QTest::keyClick(combo, Qt::Key_Tab);
    EXPECT_TRUE(after->hasFocus()) << "Tab goes to the next control";
    EXPECT_EQ(combo->currentIndex(), 3) << "and never reaches the combo";
    combo->setFocus();
    after->hide();
    QTest::keyClick(combo, Qt::Key_Tab);
    EXPECT_TRUE(before->hasFocus()) << "after the last comes the first";
}

TEST(InstrumentComboTest, WithoutATrackItListsTheGeneralMidiNames)
{
    SetCurrentMidiDoc(nullptr);
    QWidget dialog;
    auto* combo = new CInstrumentCombo;
    ASSERT_TRUE(combo->CreateInPlace(QRect(0, 0, 100, 12), &dialog, nullptr, 0, nullptr, 127));
    ASSERT_EQ(combo->count(), 128);
    EXPECT_EQ(combo->itemText(0), "Grand Piano");
    EXPECT_EQ(combo->itemText(40), "Violin");
    EXPECT_EQ(combo->itemText(127), "Gun Shot");
}

} // namespace
