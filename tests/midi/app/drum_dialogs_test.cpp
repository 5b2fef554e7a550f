// The Automatic Drum Track dialog over the test styles, and the Drum Set
// dialog with its drum-map control, offscreen: what the controls show,
// what a click changes, what the control draws and what it sounds through
// the timer library into a recording output.

#include "midi/app/drum_map_ctrl.h"
#include "midi/app/drum_set_dialog.h"
#include "midi/app/drum_track_dialog.h"
#include "midi/conversion/drum_set.h"
#include "midi/playback/current_mid_doc.h"
#include "platform/timer_dll.h"
#include "playback_fixture.h"
#include "support/drum_style_folders.h"

#include <QApplication>
#include <QHeaderView>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

// Whether `colour` lies at `at` or a pixel left or right of it: a line's
// pixels fall a pixel either way of its ideal course.
bool colourNear(const QImage& frame, QPoint at, QRgb colour)
{
    // Colours are compared exactly, so a blended pixel does not count. The point has to lie at
    // least one pixel inside the image's left and right edges.
    for (int dx = -1; dx <= 1; ++dx)
        if (frame.pixel(at + QPoint(dx, 0)) == colour)
            return true;
    return false;
}

// The rows' full text, including the tab that stands between the measures and the pattern's name.
std::vector<std::string> lines(const QListWidget& list)
{
    std::vector<std::string> out;
    for (int i = 0; i < list.count(); ++i)
        out.push_back(list.item(i)->text().toStdString());
    return out;
}

// Reads the rows in the order the tree holds them now, so it also shows how the tree is sorted.
std::vector<std::string> column(const QTreeWidget& tree, int c)
{
    std::vector<std::string> out;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        out.push_back(tree.topLevelItem(i)->text(c).toStdString());
    return out;
}

QTreeWidgetItem* styleRow(QTreeWidget& tree, const char* name)
{
    // Without a column given, the search looks at column 0, the pattern's name. No match gives
    // null, which callers that use the row must check.
    const QList<QTreeWidgetItem*> found = tree.findItems(QString::fromUtf8(name), Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.front();
}

void clickHeader(QTreeWidget& tree, int c)
{
    QHeaderView* header = tree.header();
    // The middle of the section is clicked, since a press near its edge would start resizing the
    // column. The viewport position takes scrolling into account.
    const QPoint at(header->sectionViewportPosition(c) + header->sectionSize(c) / 2,
                    header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

// The style folders are written before the test body runs and outlast any dialog the body makes.
// Tests that need the styles first assert that writing them succeeded.
class DrumTrackDlg : public ::testing::Test
{
protected:
    DrumStyleFolders m_Folders;
};

} // namespace

TEST_F(DrumTrackDlg, SetUpListsEveryStyleByNameAndNormalisesTheTrack)
{
    ASSERT_TRUE(m_Folders.Written());
    CDrumPatternList empty;
    CQtDrumTrackDialog dialog(empty, nullptr);
    QTreeWidget& styles = *dialog.StyleList();
    QTreeWidgetItem* header = styles.headerItem();
    EXPECT_EQ(header->text(0).toStdString(), "Drum pattern");
    EXPECT_EQ(header->text(1).toStdString(), "Style");
    EXPECT_EQ(header->text(2).toStdString(), "Beats");
    EXPECT_EQ(header->text(3).toStdString(), "Measures");
    // The order ignores case: "two" stands between "Twelve Beats" and "Two Bars", where a
    // comparison by character code would put it last. Files that could not be read are listed as
    // well.
    EXPECT_EQ(column(styles, 0),
              (std::vector<std::string>{
                  "Bad Magic", "Bar Three", "Beat Four", "Beat Three", "Count Beyond", "Genre Past",
                  "Long Stroke", "Mended Strokes", "Negative Count", "Truncated", "Twelve Beats",
                  "two", "Two Bars", "Upper Case", "Version Two", "Version Zero", "Zero Header"}));
    // Rows of what could be read; a file that fails keeps the defaults.
    const std::vector<std::pair<const char*, std::vector<std::string>>> rows = {
        {"Beat Three", {"Waltz", "3", "1"}},   {"Two Bars", {"Pop", "4", "2"}},
        {"Genre Past", {"Unknown", "4", "1"}}, {"Bad Magic", {"Rock", "1", "1"}},
        {"Zero Header", {"Dance", "1", "1"}},  {"Upper Case", {"Latin", "2", "1"}},
    };
    for (const auto& [name, values] : rows) {
        SCOPED_TRACE(name);
        QTreeWidgetItem* row = styleRow(styles, name);
        // Stops at a missing row, as the checks below go through the pointer.
        ASSERT_NE(row, nullptr);
        EXPECT_EQ((std::vector<std::string>{row->text(1).toStdString(), row->text(2).toStdString(),
                                            row->text(3).toStdString()}),
                  values);
    }
    EXPECT_EQ(dialog.FromBox()->minimum(), 1);
    EXPECT_EQ(dialog.FromBox()->maximum(), 999);
    EXPECT_EQ(dialog.FromBox()->value(), 1);
    // An empty track is one silence; a silent entry hides Begin and End.
    EXPECT_EQ(lines(*dialog.PatternList()), (std::vector<std::string>{"  1 - ...\t"}));
    // The dialog is never shown here, so isVisible() would be false for all its controls.
    // isHidden() tells whether the control itself was hidden.
    EXPECT_TRUE(dialog.BeginBox()->isHidden());
    EXPECT_TRUE(dialog.EndBox()->isHidden());
    EXPECT_FALSE(dialog.BeginBox()->isEnabled());
}

TEST_F(DrumTrackDlg, HeaderClicksSortByTextOrNumber)
{
    ASSERT_TRUE(m_Folders.Written());
    CDrumPatternList empty;
    CQtDrumTrackDialog dialog(empty, nullptr);
    // The header needs its laid-out sections before a click can be aimed at one of them.
    dialog.show();
    QTreeWidget& styles = *dialog.StyleList();
    clickHeader(styles, 2);
    const std::vector<std::string> beats = column(styles, 2);
    // As text "12" would come before "2" and could not be last.
    EXPECT_EQ(beats.back(), "12") << "by number, not text";
    EXPECT_EQ(beats.front(), "1");
    EXPECT_TRUE(
        std::is_sorted(beats.begin(), beats.end(), [](const std::string& a, const std::string& b) {
            return std::stoi(a) < std::stoi(b);
        }));
    // The earlier column was copied out, so sorting anew does not disturb it.
    clickHeader(styles, 1);
    const std::vector<std::string> genres = column(styles, 1);
    EXPECT_TRUE(std::is_sorted(genres.begin(), genres.end()));
    EXPECT_EQ(genres.back(), "Waltz");
    // A second click sorts ascending again.
    clickHeader(styles, 0);
    clickHeader(styles, 0);
    EXPECT_EQ(column(styles, 0).front(), "Bad Magic");
    EXPECT_EQ(column(styles, 0).back(), "Zero Header");
}

TEST_F(DrumTrackDlg, InsertDeleteAndSwapRefillTheList)
{
    ASSERT_TRUE(m_Folders.Written());
    CDrumPatternList empty;
    CQtDrumTrackDialog dialog(empty, nullptr);
    // Without a style row selected Insert does nothing.
    dialog.InsertButton()->click();
    EXPECT_EQ(dialog.Patterns().CountNamed(), 0);

    dialog.StyleList()->setCurrentItem(styleRow(*dialog.StyleList(), "Beat Four"));
    // The track is empty and From is 1, so the pattern fills it from the first measure on with no
    // end.
    dialog.InsertButton()->click();
    EXPECT_EQ(lines(*dialog.PatternList()), (std::vector<std::string>{"  1 - ...\tBeat Four"}));
    EXPECT_TRUE(dialog.Patterns().Entries().front().HasNotes()) << "loaded when inserted";
    EXPECT_FALSE(dialog.BeginBox()->isHidden());
    EXPECT_TRUE(dialog.EndBox()->isHidden()) << "an open end";

    dialog.FromBox()->setValue(5);
    dialog.StyleList()->setCurrentItem(styleRow(*dialog.StyleList(), "Two Bars"));
    // Inserting at 5 cuts the open first pattern down to measures 1 to 4, and the new one takes
    // over the open end.
    dialog.InsertButton()->click();
    dialog.FromBox()->setValue(11);
    // The silence from 11 closes the pattern before it at 10, which leaves three entries, the last
    // one open.
    dialog.InsertSilentsButton()->click();
    EXPECT_EQ(
        lines(*dialog.PatternList()),
        (std::vector<std::string>{"  1 - 4  \tBeat Four", "  5 - 10 \tTwo Bars", " 11 - ...\t"}));

    // After a swap the selection follows the entry.
    dialog.PatternList()->setCurrentRow(1);
    EXPECT_EQ(dialog.BeginBox()->value(), 5);
    EXPECT_EQ(dialog.EndBox()->value(), 10);
    EXPECT_FALSE(dialog.EndBox()->isHidden());
    // The patterns change places but the ranges stay: the first line still covers 1 to 4 and the
    // second 5 to 10, whatever the patterns' own lengths.
    dialog.SwapPreviousButton()->click();
    EXPECT_EQ(
        lines(*dialog.PatternList()),
        (std::vector<std::string>{"  1 - 4  \tTwo Bars", "  5 - 10 \tBeat Four", " 11 - ...\t"}));
    EXPECT_EQ(dialog.PatternList()->currentRow(), 0);
    // The entry is now the first, with nothing before it to change places with.
    EXPECT_FALSE(dialog.SwapPreviousButton()->isEnabled());
    // Swapping the other way undoes the first swap. The selection has to follow, or this would
    // move the wrong entry.
    dialog.SwapNextButton()->click();
    EXPECT_EQ(dialog.PatternList()->currentRow(), 1);
    EXPECT_EQ(lines(*dialog.PatternList()).front(), "  1 - 4  \tBeat Four");

    // The selection is on row 1 after the swap, so the first row has to be chosen for Delete to
    // act on it.
    dialog.PatternList()->setCurrentRow(0);
    dialog.DeleteButton()->click();
    // Deleting leaves a silence over the same measures; the later patterns do not move up.
    EXPECT_EQ(lines(*dialog.PatternList()).front(), "  1 - 4  \t");
    dialog.DeleteAllButton()->click();
    // An emptied track is again one open silence, as it is when the dialog starts with nothing.
    EXPECT_EQ(lines(*dialog.PatternList()), (std::vector<std::string>{"  1 - ...\t"}));
}

// Begin and End typed for the selected pattern: a Begin reaching the next
// pattern's first measure pushes it back by one, an End that grows moves
// the next pattern's start.
TEST_F(DrumTrackDlg, BeginAndEndMoveTheSelectedPattern)
{
    CDrumPatternList patterns;
    // The list counts measures from 0 with both ends included, and the dialog shows them from 1: 0
    // to 3 appears as 1 to 4, and 4 to 9 as 5 to 10.
    patterns.AddRange("A", 0, 3);
    patterns.AddRange("B", 4, 9);
    CQtDrumTrackDialog dialog(patterns, nullptr);
    dialog.PatternList()->setCurrentRow(0);
    EXPECT_EQ(dialog.BeginBox()->minimum(), 1);
    // The limit leaves the next pattern at least one measure: with A starting at 9, B still has
    // 10.
    EXPECT_EQ(dialog.BeginBox()->maximum(), 9) << "B's end - 1, 1-based";
    // A ended at 4, so a start at 5 leaves it the single measure 5. B is pushed from 5 to 6, and a
    // silence fills 1 to 4 in front.
    dialog.BeginBox()->setValue(5);
    EXPECT_EQ(
        lines(*dialog.PatternList()),
        (std::vector<std::string>{"  1 - 4  \t", "  5 - 5  \tA", "  6 - 10 \tB", " 11 - ...\t"}));
    EXPECT_EQ(dialog.PatternList()->currentRow(), 1) << "the line of the moved pattern";

    // Acts on A although its line has changed from 0 to 1, because the selection went with it. A
    // grows to 7, so B starts at 8.
    dialog.EndBox()->setValue(7);
    EXPECT_EQ(
        lines(*dialog.PatternList()),
        (std::vector<std::string>{"  1 - 4  \t", "  5 - 7  \tA", "  8 - 10 \tB", " 11 - ...\t"}));
}

// Moving the selection sets the spin boxes' ranges and values; that alone
// changes no pattern (the boxes' change handlers do not run meanwhile).
TEST_F(DrumTrackDlg, RefillingChangesNoPattern)
{
    CDrumPatternList patterns;
    patterns.AddRange("A", 0, 3);
    patterns.AddRange("B", 4, 6);
    patterns.AddRange("C", 7, 9);
    CQtDrumTrackDialog dialog(patterns, nullptr);
    // Taken before any selection is made, so it also catches a change caused by the first one.
    const std::vector<std::string> before = lines(*dialog.PatternList());
    dialog.PatternList()->setCurrentRow(0);
    dialog.PatternList()->setCurrentRow(2);
    // Going from A to C raises the minimum to 6 while the box still holds A's 1. The box then
    // corrects its own value and reports a change, and a handler that ran on it would move C to 6.
    EXPECT_EQ(dialog.BeginBox()->minimum(), 6) << "B's begin + 1, 1-based";
    EXPECT_EQ(dialog.BeginBox()->value(), 8);
    // Row 3 is the open silence behind C, which the list adds after the last pattern.
    dialog.PatternList()->setCurrentRow(3);
    EXPECT_TRUE(dialog.BeginBox()->isHidden()) << "a silent entry";
    EXPECT_EQ(lines(*dialog.PatternList()), before);
}

namespace
{

// Helpers that aim mouse events at the drum map's boxes and staff positions. The base class
// supplies the scripted message box and the MIDI document used below.
class DrumSetDlg : public PlaybackFixture
{
protected:
    static QPoint centreOf(const CDrumMapCtrl::Item& item) { return item.rect.center(); }
    const CDrumMapCtrl::Item& drum(CDrumMapCtrl& map, int key)
    {
        // The boxes are ordered by key, starting at kFirstKey. A smaller key would turn into a
        // huge index, and nothing checks for it.
        return map.DrumItems()[static_cast<std::size_t>(key - CDrumMapCtrl::kFirstKey)];
    }
    static void send(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButton button,
                     Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
    {
        // `button` is the one that caused the event and `buttons` those held down after it. So a
        // move has no button but the left one held, and a release has the left button with none
        // held.
        QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), button, buttons,
                          modifiers);
        // Sent directly and handled before the call returns, so the control's state can be checked
        // on the next line.
        QApplication::sendEvent(widget, &event);
    }
    static void drag(CDrumMapCtrl& map, QPoint from, QPoint to, Qt::KeyboardModifiers mods = {})
    {
        send(&map, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, mods);
        // One move is enough to carry the drag to its target; the points between are not visited.
        send(&map, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, mods);
        send(&map, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, mods);
    }
    static void rightClick(CDrumMapCtrl& map, QPoint at)
    {
        send(&map, QEvent::MouseButtonPress, at, Qt::RightButton, Qt::RightButton, {});
        send(&map, QEvent::MouseButtonRelease, at, Qt::RightButton, Qt::NoButton, {});
    }
};

DrumSetKeys filled(std::uint8_t key)
{
    DrumSetKeys keys{};
    // All 25 staff positions get the same key, so a filled set has no unconnected position unless
    // the key is 0.
    keys.fill(key);
    return keys;
}

} // namespace

TEST_F(DrumSetDlg, DefaultThenOkGivesTheDefaultSet)
{
    // Starting with 35 everywhere makes sure that the result comes from the Default button and not
    // from the set passed in.
    CQtDrumSetDialog dialog(filled(35), nullptr);
    dialog.show();
    dialog.DefaultButton()->click();
    dialog.OkButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Keys(), (DrumSetKeys{36, 61, 60, 63, 35, 37, 38, 42, 46, 44, 45, 69, 49,
                                          51, 53, 74, 54, 55, 56, 76, 57, 75, 59, 79, 81}));
    // A complete set is accepted without a question.
    EXPECT_TRUE(m_Box.Calls().empty());
}

TEST_F(DrumSetDlg, RightClicksDisconnectStaffPositionsOnly)
{
    CQtDrumSetDialog dialog(kDefaultDrumSet, nullptr);
    dialog.show();
    CDrumMapCtrl& map = *dialog.MapCtrl();
    rightClick(map, centreOf(drum(map, 38)));
    EXPECT_EQ(map.Keys(), kDefaultDrumSet) << "a drum box";
    // Position 6 has drum 38 in the default set, the same drum whose box was clicked above without
    // effect.
    ASSERT_EQ(map.StaffItems()[6].key, 38);
    rightClick(map, centreOf(map.StaffItems()[6]));
    // Key 0 stands for a position without a drum.
    EXPECT_EQ(map.Keys()[6], 0);

    // OK asks whether to finish an incomplete set; No keeps the dialog.
    m_Box.Script(platform::MsgAnswer::No);
    dialog.OkButton()->click();
    // The guard is needed because the checks below read the first recorded call.
    ASSERT_EQ(m_Box.Calls().size(), 1u);
    EXPECT_EQ(m_Box.Calls()[0].textId, 125);
    EXPECT_EQ(m_Box.Calls()[0].buttons, platform::MsgButtons::YesNo);
    EXPECT_EQ(m_Box.Calls()[0].icon, platform::MsgIcon::Question);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    // The answer has to be in place before the click, since the question is asked while the click
    // is handled.
    m_Box.Script(platform::MsgAnswer::Yes);
    dialog.OkButton()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Yes accepts the set as it is; the gap is not filled from the default set.
    EXPECT_EQ(dialog.Keys()[6], 0);
}

TEST_F(DrumSetDlg, DraggingConnectsAStaffPositionToADrum)
{
    CQtDrumSetDialog dialog(kDefaultDrumSet, nullptr);
    dialog.show();
    CDrumMapCtrl& map = *dialog.MapCtrl();
    // Drum box to drum box: nothing.
    drag(map, centreOf(drum(map, 49)), centreOf(drum(map, 38)));
    EXPECT_EQ(map.Keys(), kDefaultDrumSet);
    // Drum box to staff position, and staff position to drum box.
    drag(map, centreOf(drum(map, 49)), centreOf(map.StaffItems()[0]));
    // Position 12 has drum 49 already, so one drum may serve several staff positions.
    EXPECT_EQ(map.Keys()[0], 49);
    // The direction of the drag does not matter: the staff position takes the drum's key, here 60
    // in place of 81.
    drag(map, centreOf(map.StaffItems()[24]), centreOf(drum(map, 60)));
    EXPECT_EQ(map.Keys()[24], 60);
    EXPECT_FALSE(map.IsDragging());
    // A right click while dragging cancels the drag.
    send(&map, QEvent::MouseButtonPress, centreOf(drum(map, 70)), Qt::LeftButton, Qt::LeftButton,
         {});
    send(&map, QEvent::MouseMove, centreOf(map.StaffItems()[1]), Qt::NoButton, Qt::LeftButton, {});
    // Over a staff position that is not being dragged to, this click would disconnect it. During a
    // drag it must do no more than end the drag.
    rightClick(map, centreOf(map.StaffItems()[1]));
    // The left button comes up after the drag was cancelled, and that must not connect drum 70
    // after all.
    send(&map, QEvent::MouseButtonRelease, centreOf(map.StaffItems()[1]), Qt::LeftButton,
         Qt::NoButton, {});
    // Still the default key, so it is neither the 70 of the drag nor the 0 of a disconnection.
    EXPECT_EQ(map.Keys()[1], 61);
}

// The control's buffer: a black line from each connected staff position to
// its drum; while dragging, a red rubber band and a red frame round the
// staff position under the mouse.
TEST_F(DrumSetDlg, TheBufferShowsLinesAndTheRubberBand)
{
    // With one position connected, no other line can cross the pixels that are examined.
    DrumSetKeys keys{};
    keys[6] = 38;
    CQtDrumSetDialog dialog(keys, nullptr);
    dialog.show();
    CDrumMapCtrl& map = *dialog.MapCtrl();
    const CDrumMapCtrl::Item& staff = map.StaffItems()[6];
    const CDrumMapCtrl::Item& snare = drum(map, 38);
    // Keys 35..59 hang right of the staff: the line leaves its right edge.
    const QPoint a = staff.points[1];
    // The line ends at the drum's connection point that faces the staff.
    const QPoint b = snare.points[0];
    const QPoint middle = (a + b) / 2;
    QImage frame = map.Render();
    ASSERT_FALSE(frame.isNull());
    EXPECT_EQ(frame.pixel(middle), CDrumMapCtrl::kInk);
    // Three pixels higher there must be background, which shows that a line was drawn and not a
    // filled area.
    EXPECT_EQ(frame.pixel(QPoint(middle.x(), middle.y() - 3)), CDrumMapCtrl::kBackground);

    // Dragging from drum 49 onto staff position 10.
    const CDrumMapCtrl::Item& crash = drum(map, 49);
    const CDrumMapCtrl::Item& target = map.StaffItems()[10];
    send(&map, QEvent::MouseButtonPress, centreOf(crash), Qt::LeftButton, Qt::LeftButton, {});
    send(&map, QEvent::MouseMove, centreOf(target), Qt::NoButton, Qt::LeftButton, {});
    // The pixel checks below make sense only while the drag is running.
    ASSERT_TRUE(map.IsDragging());
    // The first member tells a staff position, true, from a drum box; the second is its index.
    EXPECT_EQ(map.Hover(), (CDrumMapCtrl::ItemRef{true, 10}));
    // The earlier image is a copy, so the control is drawn again after each change.
    frame = map.Render();
    // Drum 49 also hangs right of the staff, so the band runs between the same sides as the line
    // above.
    const QPoint band = (target.points[1] + crash.points[0]) / 2;
    EXPECT_TRUE(colourNear(frame, band, CDrumMapCtrl::kHighlight));
    EXPECT_EQ(frame.pixel(target.rect.left(), target.rect.center().y()), CDrumMapCtrl::kHighlight);
    EXPECT_EQ(frame.pixel(middle), CDrumMapCtrl::kInk) << "the other line stays";
    send(&map, QEvent::MouseButtonRelease, centreOf(target), Qt::LeftButton, Qt::NoButton, {});
    frame = map.Render();
    // The red band and the black line share their course, so the same point is tested for the
    // other colour.
    EXPECT_TRUE(colourNear(frame, band, CDrumMapCtrl::kInk)) << "now connected";
}

// Shift+drag over three drum boxes sounds each key once, on channel 10 at
// velocity 85, each stopping the one before; release stops the last. The
// notes go through the loaded timer library into a recording output.
TEST_F(DrumSetDlg, ShiftDragSoundsEachKeyOnce)
{
    auto clock = std::make_unique<CVirtualTimerClock>();
    platform::TimerLibrarySetup setup;
    auto output = std::make_unique<CRecordingMidiOutput>(*clock, "Drums");
    // The plain pointer is taken before the output is moved away. Moving a unique_ptr leaves the
    // object where it is, so this pointer and the output's reference to the clock stay good.
    CRecordingMidiOutput* recorder = output.get();
    setup.pClock = std::move(clock);
    setup.aPorts[0] = std::move(output);
    ASSERT_EQ(platform::LoadTimerDll(false, std::move(setup)), 1);
    std::unique_ptr<CMidDoc> doc = MakeDoc();
    // Bit 0 selects port 0, the port that holds the recorder.
    doc->m_dwOutputMask = 0b1;
    // The control finds the outputs through the current document, so it has to be set before the
    // mouse is pressed.
    SetCurrentMidiDoc(doc.get());
    CQtDrumSetDialog dialog(kDefaultDrumSet, nullptr);
    dialog.show();
    CDrumMapCtrl& map = *dialog.MapCtrl();
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    const std::vector<int> keys = {45, 46, 47};
    send(&map, QEvent::MouseButtonPress, centreOf(drum(map, keys[0])), Qt::LeftButton,
         Qt::LeftButton, shift);
    // Three moves within each box, the first three in the box already pressed. Nine moves must
    // still give three notes, so a move inside the same box may not strike again.
    for (int key : keys)
        for (int dy : {-2, 0, 2})
            send(&map, QEvent::MouseMove, centreOf(drum(map, key)) + QPoint(0, dy), Qt::NoButton,
                 Qt::LeftButton, shift);
    // The last key is still held at this point; the two before it have been stopped.
    EXPECT_EQ(map.SoundingKey(), 47);
    send(&map, QEvent::MouseButtonRelease, centreOf(drum(map, 47)), Qt::LeftButton, Qt::NoButton,
         shift);
    EXPECT_EQ(map.SoundingKey(), 0);
    std::vector<std::uint32_t> ons;
    std::vector<int> offs;
    for (std::uint32_t word : recorder->Words()) {
        // A message is packed with the status in the lowest byte, then key and velocity. Key 45 at
        // velocity 85 on channel 10 is 0x552D99.
        const int status = word & 0xFF;
        const int key = (word >> 8) & 0x7F;
        const int velocity = (word >> 16) & 0x7F;
        // Status 0x99 is a note-on on channel 10, whose number on the wire is 9. MIDI treats a
        // note-on with velocity 0 as a note-off, so both forms count as a stop.
        if (status == 0x99 && velocity > 0)
            ons.push_back(word);
        else if (status == 0x89 || (status == 0x99 && velocity == 0))
            offs.push_back(key);
    }
    EXPECT_EQ(ons, (std::vector<std::uint32_t>{ChannelWord(0x99, 45, 85), ChannelWord(0x99, 46, 85),
                                               ChannelWord(0x99, 47, 85)}));
    // Stops come in the order of the keys and once for each. They are gathered apart from the
    // starts, so this does not show how the two interleave.
    EXPECT_EQ(offs, keys);
    // The current document is a plain pointer, so it is cleared before the document is destroyed.
    // The library is unloaded last, after the recorder has been read.
    SetCurrentMidiDoc(nullptr);
    doc.reset();
    platform::UnloadTimerDll();
}
