// The console's building blocks offscreen: the bitmap scroll bar's
// geometry, dragging and press-and-hold, the large-range bar, the custom
// combo box's list, the bitmap buttons, the colour label and the image
// cache.

#include "midi/console/bitmap_buttons.h"
#include "midi/console/color_label.h"
#include "midi/console/console_resource_cache.h"
#include "midi/console/mc_combo_box.h"
#include "midi/console/mc_scroll_bar.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QImage>
#include <QListWidget>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace
{
// The controls are built on plain parent widgets, driven with synthetic mouse and key events, and
// judged by their state, their painted pixels and the callbacks they send. Two helpers, one for
// the scroll bar and one for the combo box, bundle parent, control and a vector that records the
// callbacks. The scroll bar's arithmetic is tested first through static functions, and the later
// widget tests rely on the same numbers, such as position 64 putting a 10-pixel thumb at pixel 45.
// Where timing matters, the repeater's ticks are called by hand instead of waiting for a timer.
constexpr int kTrack = 20810;
constexpr int kThumb = 20812;

// A horizontal bar of `width` pixels whose travel is the whole bar, with
// the notifications it sends.
struct BarUnderTest {
    explicit BarUnderTest(int width, int height = 14)
    {
        parent.resize(width + 20, height + 20);
        bar = new CMCScrollBar(&parent, 7);
        bar->setGeometry(0, 0, width, height);
        // The rectangle is the travel in which the thumb may move, here the whole bar, so the
        // positions expected in the tests follow from the width alone.
        EXPECT_TRUE(bar->SetBitmaps(kTrack, kThumb, QRect(0, 0, width, height)));
        // The callback captures this, so the object has to stay where it was built for as long as
        // the bar can send.
        bar->m_fnScroll = [this](int code, int position) { sent.emplace_back(code, position); };
    }
    // The parent owns the bar and deletes it, which is why the bar is a plain pointer without a
    // delete.
    QWidget parent;
    CMCScrollBar* bar = nullptr;
    std::vector<std::pair<int, int>> sent;
};
} // namespace

TEST(ScrollBarGeometry, PositionAndThumbFollowTheTravel)
{
    struct Case {
        const char* name;
        // The travel runs from a to b, t is the thumb's length, and start is the pixel expected
        // for the thumb's near edge.
        int a, b, t, minimum, maximum, position, start;
    };
    // The thumb's edge can move over b - a - t pixels, shared out over the range. For the first
    // case that is 90 * 64 / 127 = 45.35, so 45. The second adds its start of 30 and gives 75. An
    // empty range has nothing to share out, so the thumb goes to half of the 90 free pixels.
    const Case cases[] = {
        {"64 of 0..127 on 100 pixels, 10-pixel thumb", 0, 100, 10, 0, 127, 64, 45},
        {"the travel's start counts", 30, 130, 10, 0, 127, 64, 75},
        {"the range's end at the travel's end", 0, 100, 10, 0, 127, 127, 90},
        {"below the range stays at the start", 0, 100, 10, 0, 127, -5, 0},
        {"an empty range centres the thumb", 0, 100, 10, 5, 5, 5, 45},
        // A squeezed console: a travel no longer than the thumb leaves the
        // thumb at its start, never divides by zero.
        {"travel as short as the thumb", 10, 20, 10, 0, 127, 64, 10},
        {"travel shorter than the thumb", 10, 15, 10, 0, 127, 64, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CMCScrollBar::ThumbStart(c.a, c.b, c.t, c.minimum, c.maximum, c.position),
                  c.start);
    }
    // The way back from pixel to position rounds to the nearest: 45 * 127 / 90 = 63.5 gives 64, so
    // the position that was put at pixel 45 is read again.
    EXPECT_EQ(CMCScrollBar::PositionAt(0, 100, 10, 0, 127, 45), 64);
    EXPECT_EQ(CMCScrollBar::PositionAt(0, 100, 10, 0, 127, 200), 127);
    EXPECT_EQ(CMCScrollBar::PositionAt(10, 20, 10, 3, 127, 10), 3)
        << "a zero span reads the minimum";
    // The travel ends before it starts, so the span is negative. It is treated like a zero span
    // and gives the minimum.
    EXPECT_EQ(CMCScrollBar::PositionAt(10, 5, 10, 3, 127, 10), 3);
    // An empty range is the exception to reading the minimum: it gives 0 even though the range
    // holds only 4.
    EXPECT_EQ(CMCScrollBar::PositionAt(0, 100, 10, 4, 4, 30), 0) << "an empty range reads 0";
}

TEST(ScrollBar, PaintsTheThumbWhereThePositionPutsIt)
{
    BarUnderTest under(100);
    under.bar->SetRange(0, 127, false);
    under.bar->SetPos(64, false);
    EXPECT_EQ(under.bar->ThumbRect().left(), 45);
    const QImage shot = under.bar->grab().toImage();
    // The thumb's dark right edge and its light face lie inside 45..54.
    EXPECT_EQ(shot.pixelColor(45, 5), QColor(255, 255, 255));
    // The thumb starts at 45 and is 10 pixels wide, so 54 is its last column.
    EXPECT_EQ(shot.pixelColor(54, 5), QColor(64, 64, 64));
    EXPECT_NE(shot.pixelColor(30, 1), shot.pixelColor(50, 1)) << "the track is not the thumb";
}

TEST(ScrollBar, ADragPastTheEndStaysThereAndReportsTheEnd)
{
    BarUnderTest under(100);
    under.bar->SetRange(0, 127, false);
    under.bar->SetPos(64, false);
    under.bar->show();
    // Pixel 50 lies on the thumb, which covers 45 to 54, so the press starts a drag and not a step
    // towards the pointer.
    QTest::mousePress(under.bar, Qt::LeftButton, {}, QPoint(50, 5));
    QTest::mouseMove(under.bar, QPoint(400, 5));
    // A move is caused by no button, hence NoButton, while the held left button is given in the
    // button state. The drag needs that state to go on.
    QMouseEvent move(QEvent::MouseMove, QPointF(400, 5), under.bar->mapToGlobal(QPointF(400, 5)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(under.bar, &move);
    QTest::mouseRelease(under.bar, Qt::LeftButton, {}, QPoint(400, 5));
    // The pointer went to 400, but the thumb stops where its far edge meets the end of the travel:
    // 100 - 10 = 90.
    EXPECT_EQ(under.bar->ThumbRect().left(), 90);
    ASSERT_GE(under.sent.size(), 2u);
    EXPECT_EQ(under.sent.front(), std::make_pair(int{kScrollThumbTrack}, 127));
    EXPECT_EQ(under.sent.back(), std::make_pair(int{kScrollThumbPosition}, 127));
    // The notification word has the position in its upper 16 bits and the code, here 4, in its
    // lower 16 bits.
    EXPECT_EQ(ScrollWord(kScrollThumbPosition, 127), 127u << 16 | 4u);
}

TEST(ScrollBar, PressAndHoldStepsAtTicksZeroSevenTenThenEveryTick)
{
    BarUnderTest under(200);
    under.bar->SetRange(0, 127, false);
    under.bar->SetPos(0, false);
    under.bar->show();
    // The thumb is at the left end and the press far to its right, so the bar asks for line steps
    // down. Nobody answers by calling SetPos, so the thumb stays put and the steps go on.
    QTest::mousePress(under.bar, Qt::LeftButton, {}, QPoint(190, 5));
    CAutoRepeat& repeater = under.bar->Repeater();
    std::vector<int> stepsAt;
    // Tick 0 is the press itself, which already sends one step. The loop notes at most one step
    // for a tick, so two steps sent in one tick would surface as an extra entry and fail the
    // comparison.
    for (int tick = 0; tick <= 14; ++tick) {
        if (tick > 0)
            repeater.Tick();
        if (under.sent.size() > stepsAt.size())
            stepsAt.push_back(tick);
    }
    // The first repeat comes after 7 ticks, the second 3 ticks later, and from then on there is
    // one at each tick.
    EXPECT_EQ(stepsAt, (std::vector<int>{0, 7, 10, 11, 12, 13, 14}));
    for (const auto& [code, position] : under.sent)
        EXPECT_EQ(code, kScrollLineDown);

    // Outside the bar the ticks pause, without ending the repetition.
    const std::size_t before = under.sent.size();
    QMouseEvent out(QEvent::MouseMove, QPointF(500, 5), under.bar->mapToGlobal(QPointF(500, 5)),
                    Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(under.bar, &out);
    repeater.Tick();
    repeater.Tick();
    EXPECT_EQ(under.sent.size(), before);
    EXPECT_TRUE(repeater.IsActive());

    // Back inside, but with the thumb moved under the pointer: nothing more.
    under.bar->SetPos(127, false);
    QMouseEvent in(QEvent::MouseMove, QPointF(195, 5), under.bar->mapToGlobal(QPointF(195, 5)),
                   Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(under.bar, &in);
    repeater.Tick();
    EXPECT_EQ(under.sent.size(), before) << "the thumb reached the pointer";
    QTest::mouseRelease(under.bar, Qt::LeftButton, {}, QPoint(195, 5));
    EXPECT_FALSE(repeater.IsActive());
}

// The range is halved until its end fits a signed 16-bit number: 200000 shifted by 2 is 50000,
// still too large, and by 3 is 25000. Positions lose the shifted bits, so 100001 becomes 12500 and
// reads back as 100000.
TEST(LargeRangeScrollBar, KeepsTheRangeInSixteenBitsByShifting)
{
    QWidget parent;
    CLargeRangeScrollBar bar(&parent, 21103);
    bar.SetRange(0, 200000, false);
    EXPECT_EQ(bar.GetShift(), 3);
    bar.SetPos(100001, false);
    EXPECT_EQ(bar.GetPos(), 100000);
    int minimum = -1;
    int maximum = -1;
    bar.GetRange(minimum, maximum);
    EXPECT_EQ(maximum, 200000);
    // A range that fits again must bring the shift back to 0, or small ranges would keep the
    // coarse steps.
    bar.SetRange(0, 30000, false);
    EXPECT_EQ(bar.GetShift(), 0);
}

namespace
{
// A combo of `count` items "0", "1", ... with `selected` chosen, in a
// window at `top` on the screen.
struct ComboUnderTest {
    ComboUnderTest(int count, int selected, int top = 300)
    {
        window.setGeometry(100, top, 200, 60);
        combo = new CMCComboBox(&window, 40, QRect(10, 10, 60, 14));
        for (int i = 0; i < count; ++i)
            combo->SetItemData(combo->AddString(QString::number(i)), i);
        // The choice is made before the callback is set, so filling the combo records nothing.
        combo->SetCurSel(selected);
        combo->m_fnSelChange = [this](int id) { chosen.push_back(id); };
        window.show();
        // The tests compare screen positions, which need the window to be really on the screen.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    QWidget window;
    CMCComboBox* combo = nullptr;
    std::vector<int> chosen;
};
} // namespace

TEST(ComboBox, ALongListOpensAroundTheChoiceWithABar)
{
    ComboUnderTest under(49, 24);
    under.combo->ShowDropDown();
    CMCComboBoxPopup& popup = under.combo->DropDown();
    QListWidget& list = popup.List();
    // The list shows rows 20 to 28, nine rows with the chosen row 24 in the middle. They are found
    // by asking which item lies just inside the top and bottom edges.
    EXPECT_EQ(list.indexAt(QPoint(2, 2)).row(), 20);
    EXPECT_EQ(list.indexAt(QPoint(2, list.height() - 2)).row(), 28);
    EXPECT_TRUE(popup.ScrollBar().isVisible());
    const QRect comboOnScreen(under.combo->mapToGlobal(QPoint(0, 0)), under.combo->size());
    const QRect item = list.visualItemRect(list.item(24));
    EXPECT_NEAR(list.mapToGlobal(item.center()).y(), comboOnScreen.center().y(), 1)
        << "the chosen item lies over the combo";
    // The list's bar takes its id from the combo's: 2 * 40 + 4 = 84.
    EXPECT_EQ(popup.ScrollBar().GetDlgCtrlID(), 2 * 40 + 4);
}

// The closed combo is one widget: it draws its choice's text itself and a
// press anywhere on it opens the list.
TEST(ComboBox, TheClosedComboShowsItsChoiceAndAPressOpensTheList)
{
    ComboUnderTest under(5, 2);
    // Draws the closed combo on white and counts the dark pixels. The zero expected without a
    // choice shows that the text is the only dark thing drawn, so a count above zero means text.
    const auto inkedPixels = [&] {
        QImage image(under.combo->size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        under.combo->render(&image);
        int inked = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                inked += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
        return inked;
    };
    EXPECT_EQ(under.combo->LabelText(), QStringLiteral("2"));
    EXPECT_GT(inkedPixels(), 0) << "the choice's text is drawn";
    under.combo->SetCurSel(-1);
    EXPECT_EQ(inkedPixels(), 0) << "no choice, no text";
    under.combo->SetCurSel(4);
    EXPECT_EQ(under.combo->LabelText(), QStringLiteral("4"));

    // The press lands near the top right corner, away from the text, to show that the whole widget
    // reacts.
    QTest::mousePress(under.combo, Qt::LeftButton, {}, QPoint(under.combo->width() - 2, 2));
    EXPECT_TRUE(under.combo->DropDown().isVisible());
    QTest::keyClick(&under.combo->DropDown(), Qt::Key_Escape);
    EXPECT_FALSE(under.combo->DropDown().isVisible());
    // Opening the list and leaving it with Escape is no choice, so the callback must stay silent.
    EXPECT_TRUE(under.chosen.empty());
}

// Each added item's data lands on it, also where the list grew its storage.
TEST(ComboBox, EveryAddedItemKeepsItsData)
{
    ComboUnderTest under(49, 0);
    for (int i = 0; i < under.combo->GetCount(); ++i)
        EXPECT_EQ(under.combo->GetItemData(i), i) << "item " << i;
}

TEST(ComboBox, AShortListHasNoBar)
{
    ComboUnderTest under(5, 2);
    under.combo->ShowDropDown();
    CMCComboBoxPopup& popup = under.combo->DropDown();
    EXPECT_FALSE(popup.ScrollBar().isVisible());
    // A list that needs no bar is exactly as tall as its items plus 2 pixels.
    EXPECT_EQ(popup.height(), 5 * popup.ItemHeight() + 2);
}

TEST(ComboBox, NearTheWorkAreasBottomTheListMovesUp)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // The window starts 40 pixels above the bottom of the work area, so a list centred on the
    // choice would run past the edge.
    ComboUnderTest under(49, 40, area.bottom() - 40);
    under.combo->ShowDropDown();
    EXPECT_LE(under.combo->DropDown().geometry().bottom(), area.bottom());
}

TEST(ComboBox, HoverThenEscapeKeepsTheChoiceAndSendsNothing)
{
    ComboUnderTest under(10, 3);
    under.combo->ShowDropDown();
    CMCComboBoxPopup& popup = under.combo->DropDown();
    QListWidget& list = popup.List();
    const QPoint over = list.visualItemRect(list.item(6)).center();
    // A list widget takes its mouse events on its viewport, so the event is sent there and uses
    // the viewport's coordinates. No button is held, as this is only hovering.
    QMouseEvent hover(QEvent::MouseMove, QPointF(over), list.viewport()->mapToGlobal(QPointF(over)),
                      Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(list.viewport(), &hover);
    EXPECT_EQ(list.currentRow(), 6) << "the highlight follows the pointer";
    QTest::keyClick(&popup, Qt::Key_Escape);
    EXPECT_FALSE(popup.isVisible());
    // Hovering moved the list's own current row to 6, while the combo's choice changes only when
    // an item is picked.
    EXPECT_EQ(under.combo->GetCurSel(), 3);
    EXPECT_TRUE(under.chosen.empty());

    under.combo->ShowDropDown();
    const QPoint pick = list.visualItemRect(list.item(5)).center();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, pick);
    EXPECT_EQ(under.combo->GetCurSel(), 5);
    // The callback carries the combo's id, 40, and not the chosen row. A receiver asks the combo
    // for the selection.
    EXPECT_EQ(under.chosen, std::vector<int>{40});
    EXPECT_EQ(under.combo->LabelText(), QStringLiteral("5"));
}

TEST(ComboBox, ReplacingADialogsComboKeepsItHiddenAtHalfItsId)
{
    QWidget dialog;
    auto* standard = new QComboBox(&dialog);
    standard->setGeometry(20, 20, 40, 20);
    standard->addItem(QStringLiteral("+1"), 1);
    standard->addItem(QStringLiteral("0"), 0);
    standard->setCurrentIndex(1);
    dialog.show();
    CMCComboBox* combo = CMCComboBox::ReplaceDlgItem(*standard, 21129);
    // The replaced combo is kept with half the new id as its own: 21129 / 2 rounds down to 10564.
    EXPECT_EQ(standard->property("controlId").toInt(), 10564);
    EXPECT_FALSE(standard->isVisible());
    EXPECT_TRUE(combo->isVisible());
    EXPECT_EQ(combo->GetDlgCtrlID(), 21129);
    EXPECT_EQ(combo->GetCount(), 2);
    // Items, item data, selection and place are all taken over from the standard combo, so its
    // user sees the same choice as before.
    EXPECT_EQ(combo->GetCurSel(), 1);
    EXPECT_EQ(combo->GetItemData(0), 1);
    EXPECT_EQ(combo->geometry(), standard->geometry());
}

TEST(ConsoleResourceCache, LoadsEachImageOnceAndNeverAMissingOne)
{
    // A cache of its own starts with a load count of 0, which the shared one might not.
    ConsoleResourceCache cache;
    QSize size;
    const QPixmap* first = cache.GetBitmap(kThumb, &size);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(size, QSize(10, 14));
    // The same pointer comes back for the same id, so callers can compare images by address, as
    // the button test does.
    EXPECT_EQ(cache.GetBitmap(kThumb), first);
    EXPECT_EQ(cache.LoadCount(), 1);
    EXPECT_EQ(cache.GetBitmap(4), nullptr);
    EXPECT_EQ(cache.GetBitmap(4), nullptr);
    // One successful load and two failed attempts make 3, because a failure is not remembered.
    EXPECT_EQ(cache.LoadCount(), 3) << "a missing id is looked for each time";
    EXPECT_NE(cache.GetCursor(219), nullptr);
}

TEST(ColorLabel, TextColourAndNumber)
{
    struct Case {
        QColor colour;
        QColor text;
    };
    // The two greys enclose the point where the text changes: at 100 it is black, at 90 white.
    const Case cases[] = {
        {{255, 255, 0}, Qt::black},
        {{100, 100, 100}, Qt::black},
        {{90, 90, 90}, Qt::white},
        {{0, 0, 255}, Qt::white},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CColorLabel::TextColorOn(c.colour), c.text) << c.colour.name().toStdString();
    // The index counts from 0 and the shown number from 1, padded with a space to two characters.
    // A negative index shows no text.
    EXPECT_EQ(CColorLabel::NumberText(0), QStringLiteral(" 1"));
    EXPECT_EQ(CColorLabel::NumberText(9), QStringLiteral("10"));
    EXPECT_EQ(CColorLabel::NumberText(-1), QString());

    QWidget parent;
    CColorLabel label(&parent, 21201, 2, QColor(0, 0, 255), QRect(0, 0, 20, 20));
    EXPECT_EQ(label.text(), QStringLiteral(" 3"));
    const QImage shot = label.grab().toImage();
    EXPECT_EQ(shot.pixelColor(1, 1), QColor(0, 0, 255));
    EXPECT_EQ(label.font().family(), QStringLiteral("Liberation Sans"));
}

TEST(BitmapButtons, StatesOutsideTheRangeAreIgnoredAndADoubleClickFlipsTwice)
{
    QWidget parent;
    CStateBitmapButton play(&parent, 20985);
    play.setGeometry(0, 0, 28, 22);
    EXPECT_TRUE(play.SetBitmaps(20794, 20797, 20795, 20796, 20798, 20799));
    // States 0 to 2 exist. The calls with 3 and -1 after this one must leave state 2 in place.
    play.SetState(2);
    play.SetState(3);
    play.SetState(-1);
    EXPECT_EQ(play.GetState(), 2);
    EXPECT_EQ(play.CurrentImage(), TheConsoleResources().GetBitmap(20798));
    play.setEnabled(false);
    // Only one disabled image is given while the button is in state 2, so the lookup has to fall
    // back.
    play.SetDisabledBitmaps(20792);
    EXPECT_EQ(play.CurrentImage(), TheConsoleResources().GetBitmap(20792))
        << "a state without a disabled image takes state 0's";

    CToggleBitmapButton mute(&parent, 21208);
    mute.setGeometry(0, 0, 12, 12);
    mute.SetBitmaps(20815, 20814);
    parent.show();
    int clicks = 0;
    mute.m_fnClicked = [&clicks](int /*id*/) { ++clicks; };
    // A double click arrives as press, release, double click, release: two
    // clicks, two flips.
    const QPoint centre(6, 6);
    QTest::mousePress(&mute, Qt::LeftButton, {}, centre);
    QTest::mouseRelease(&mute, Qt::LeftButton, {}, centre);
    EXPECT_TRUE(mute.IsOn());
    // Qt delivers the second press of a double click as this event and not as a press. A button
    // that handled only presses would lose the second flip.
    QMouseEvent twice(QEvent::MouseButtonDblClick, QPointF(centre),
                      mute.mapToGlobal(QPointF(centre)), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&mute, &twice);
    QTest::mouseRelease(&mute, Qt::LeftButton, {}, centre);
    EXPECT_FALSE(mute.IsOn());
    EXPECT_EQ(clicks, 2);
}
