/*
 * Tests the message box CMsgBoxEx, the functions that show it, and CWidgetMessageBox, which
 * answers the core's messages with the same box. A test hands DriveBox two callables: the first
 * shows the box and returns its answer, the second gets the open box, checks it and acts on it.
 * Most tests run a table of rows through this pair, and perform turns a row's action into a click,
 * a key or a close. The application flags and the installed message box are shared by the whole
 * process, so the tests that change them put them back at the end.
 */
#include "app/app_flags.h"
#include "app/msg_box_ex.h"
#include "app/widget_message_box.h"
#include "box_driver.h"
#include "platform/string_table.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>

namespace
{

constexpr int kText = 122;      // a two-line notice
constexpr int kCheckText = 124; // "Do not display this information in the future"
// Stands for an id without a string; MissingTextsLeaveEmptyTexts relies on the string table having
// no entry for it.
constexpr int kNoSuchText = 9999;

// Finds a button by its object name, "button1" to "button3", so these names must stay as they are
// in the box. The tests ask hidden buttons for their visibility too, so all three have to exist in
// a box of any type; a missing one would give a null pointer here.
QPushButton* button(CMsgBoxEx& box, int number)
{
    return box.findChild<QPushButton*>(QStringLiteral("button%1").arg(number));
}

QCheckBox* checkBox(CMsgBoxEx& box)
{
    return box.findChild<QCheckBox*>(QStringLiteral("check"));
}

// The ways a test can answer an open box. The buttons count from the left, and a button's number
// is not its answer: Button2 gives IDCANCEL in one type and IDNO in another.
enum class Act { Button1, Button2, Button3, Escape, CloseBox, EndOfSession };

void perform(CMsgBoxEx& box, Act act)
{
    switch (act) {
    case Act::Button1:
        QTest::mouseClick(button(box, 1), Qt::LeftButton);
        break;
    case Act::Button2:
        QTest::mouseClick(button(box, 2), Qt::LeftButton);
        break;
    case Act::Button3:
        QTest::mouseClick(button(box, 3), Qt::LeftButton);
        break;
    case Act::Escape:
        // The key goes to the box itself, not to one of its buttons, so the box has to find out
        // which button Escape stands for.
        QTest::keyClick(&box, Qt::Key_Escape);
        break;
    case Act::CloseBox:
        box.close();
        break;
    case Act::EndOfSession:
        box.CloseAtEnd();
        break;
    }
}

// Shows a fresh box with the stock buttons of the style and returns its answer. The box is a local
// that lives until DriveBox returns, so the callable must not keep a reference to it.
int showAndAct(int style, const std::function<void(CMsgBoxEx&)>& act)
{
    CMsgBoxEx box;
    return DriveBox<CMsgBoxEx>([&] { return box.ShowIds(IDS_APP_TITLE, kText, kCheckText, style); },
                               act);
}

} // namespace

// Escape, the close box and the session's end all answer as button 2, or as button 1 where that is
// the only one. So Escape in Yes/No/Cancel gives IDNO and not IDCANCEL, and in Abort/Retry/Ignore
// it gives IDRETRY. A type outside the known ones, here 9, behaves as MB_OK.
TEST(MsgBoxEx, ButtonsAnswersAndEscapeByType)
{
    struct Row {
        const char* name;
        int style;
        Act act;
        int answer;
    };
    const Row rows[] = {
        {"OK", MB_OK, Act::Button1, IDOK},
        {"OK: Escape answers OK, the only answer", MB_OK, Act::Escape, IDOK},
        {"OK: the close box answers OK", MB_OK, Act::CloseBox, IDOK},
        {"OK/Cancel: OK", MB_OKCANCEL, Act::Button1, IDOK},
        {"OK/Cancel: Cancel", MB_OKCANCEL, Act::Button2, IDCANCEL},
        {"OK/Cancel: Escape", MB_OKCANCEL, Act::Escape, IDCANCEL},
        {"Abort", MB_ABORTRETRYIGNORE, Act::Button1, IDABORT},
        {"Retry", MB_ABORTRETRYIGNORE, Act::Button2, IDRETRY},
        {"Ignore", MB_ABORTRETRYIGNORE, Act::Button3, IDIGNORE},
        {"Abort/Retry/Ignore: Escape is Retry", MB_ABORTRETRYIGNORE, Act::Escape, IDRETRY},
        {"Yes", MB_YESNOCANCEL, Act::Button1, IDYES},
        {"No", MB_YESNOCANCEL, Act::Button2, IDNO},
        {"Cancel", MB_YESNOCANCEL, Act::Button3, IDCANCEL},
        {"Yes/No/Cancel: Escape is No", MB_YESNOCANCEL, Act::Escape, IDNO},
        {"Yes/No/Cancel: the close box is No", MB_YESNOCANCEL, Act::CloseBox, IDNO},
        {"Yes/No: Yes", MB_YESNO, Act::Button1, IDYES},
        {"Yes/No: Escape", MB_YESNO, Act::Escape, IDNO},
        {"Retry/Cancel: Retry", MB_RETRYCANCEL, Act::Button1, IDRETRY},
        {"Retry/Cancel: Escape", MB_RETRYCANCEL, Act::Escape, IDCANCEL},
        {"unknown type acts as OK", 9, Act::Button1, IDOK},
        {"unknown type: Escape answers OK", 9, Act::Escape, IDOK},
        {"icon bits do not change the buttons", MB_YESNO | MB_ICONQUESTION, Act::Button2, IDNO},
        // The session's end answers as Escape does, and a notice with its
        // one button: a notice left open would keep the program from ending.
        {"OK: the end answers OK", MB_OK, Act::EndOfSession, IDOK},
        {"OK/Cancel: the end cancels", MB_OKCANCEL, Act::EndOfSession, IDCANCEL},
        {"Yes/No/Cancel: the end is No", MB_YESNOCANCEL, Act::EndOfSession, IDNO},
        {"unknown type: the end answers OK", 9, Act::EndOfSession, IDOK},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(showAndAct(row.style, [&](CMsgBoxEx& box) { perform(box, row.act); }), row.answer)
            << row.name;
    }
}

TEST(MsgBoxEx, StockCaptionsByType)
{
    struct Row {
        int style;
        std::array<const char*, 3> captions; // nullptr: hidden
    };
    const Row rows[] = {
        {MB_OK, {"OK", nullptr, nullptr}},
        {MB_OKCANCEL, {"OK", "Cancel", nullptr}},
        {MB_ABORTRETRYIGNORE, {"Abort", "Retry", "Ignore"}},
        {MB_YESNOCANCEL, {"Yes", "No", "Cancel"}},
        {MB_YESNO, {"Yes", "No", nullptr}},
        {MB_RETRYCANCEL, {"Retry", "Cancel", nullptr}},
    };
    for (const Row& row : rows) {
        // This callable only looks and presses nothing. DriveBox returns all the same, as the
        // kStillOpen case further down shows, and the answer is not used here.
        showAndAct(row.style, [&](CMsgBoxEx& box) {
            for (int i = 0; i < 3; ++i) {
                const char* caption = row.captions[static_cast<std::size_t>(i)];
                QPushButton* b = button(box, i + 1);
                // A button the type does not use is hidden, not removed. MB_YESNO, for example,
                // has a third button that is found but not visible, and its text is not compared.
                EXPECT_EQ(b->isVisible(), caption != nullptr) << row.style << " button " << i + 1;
                if (caption != nullptr) {
                    EXPECT_EQ(b->text().toStdString(), caption) << row.style;
                }
            }
            EXPECT_EQ(box.windowTitle().toStdString(), "Orvanta 3.4 Vireo");
            EXPECT_EQ(box.findChild<QLabel*>(QStringLiteral("text"))->text().toStdString(),
                      platform::LoadString(kText));
        });
    }
}

TEST(MsgBoxEx, IconByStyle)
{
    // The icon bits are combined with MB_OK below, so the buttons stay the same in each row and
    // only the icon varies.
    struct Row {
        const char* name;
        int style;
        QStyle::StandardPixmap icon;
    };
    const Row rows[] = {
        {"error", MB_ICONHAND, QStyle::SP_MessageBoxCritical},
        {"question", MB_ICONQUESTION, QStyle::SP_MessageBoxQuestion},
        {"warning", MB_ICONEXCLAMATION, QStyle::SP_MessageBoxWarning},
        {"information", MB_ICONINFORMATION, QStyle::SP_MessageBoxInformation},
        {"none asked gives the warning", 0, QStyle::SP_MessageBoxWarning},
        {"unknown gives the warning", 0x70, QStyle::SP_MessageBoxWarning},
    };
    for (const Row& row : rows) {
        showAndAct(MB_OK | row.style, [&](CMsgBoxEx& box) {
            auto* icon = box.findChild<QLabel*>(QStringLiteral("icon"));
            const int size = box.style()->pixelMetric(QStyle::PM_MessageBoxIconSize);
            // The expected picture is drawn from the box's own style at the same size and compared
            // as an image. The test therefore holds under any widget style, as long as the box
            // takes its icon from that style at PM_MessageBoxIconSize.
            const QImage expected =
                box.style()->standardIcon(row.icon, nullptr, &box).pixmap(size).toImage();
            EXPECT_EQ(icon->pixmap().toImage(), expected) << row.name;
            perform(box, Act::Button1);
        });
    }
}

TEST(MsgBoxEx, TheCheckBoxReportsItsState)
{
    // With nullCheck the box gets no pointer: it starts ticked and has nowhere to report to, so
    // initial and final play no part in that row. Otherwise initial sets the tick, and final is
    // what the variable must hold after the box has closed.
    struct Row {
        const char* name;
        bool nullCheck;
        int initial;
        bool tick;
        bool shownTicked;
        int final;
    };
    const Row rows[] = {
        {"no state given starts ticked", true, 0, false, true, 0},
        {"clear stays clear", false, 0, false, false, 0},
        {"clear, ticked by the user", false, 0, true, false, 1},
        {"ticked, cleared by the user", false, 1, true, true, 0},
    };
    for (const Row& row : rows) {
        int check = row.initial;
        const int answer = DriveBox<CMsgBoxEx>(
            [&] {
                return MsgBoxEx(IDS_APP_TITLE, kText, kCheckText, MB_YESNO,
                                row.nullCheck ? nullptr : &check);
            },
            [&](CMsgBoxEx& box) {
                EXPECT_EQ(checkBox(box)->isChecked(), row.shownTicked) << row.name;
                EXPECT_EQ(checkBox(box)->text().toStdString(), platform::LoadString(kCheckText));
                if (row.tick)
                    QTest::mouseClick(checkBox(box), Qt::LeftButton);
                // The box is left with Escape on purpose: the state is reported with a No as well.
                // In the last row check starts at 1, the box shows a tick, the click clears it,
                // and after Escape check is 0.
                perform(box, Act::Escape);
            });
        EXPECT_EQ(answer, IDNO) << row.name;
        if (!row.nullCheck) {
            EXPECT_EQ(check, row.final) << row.name;
        }
    }
}

// A set bit means that the notice is still shown, and ticking the box clears the bit. The default
// flags must contain this bit, or the box would not open in either row.
TEST(MsgBoxEx, TheAskAgainBitIsClearedOnlyWhenTicked)
{
    constexpr std::uint32_t bit = kAppFlagShowTempoControllerNotice;
    struct Row {
        const char* name;
        bool tick;
        std::uint32_t flagsAfter;
    };
    // The order matters: the ticked row comes last and leaves the bit clear, which the check after
    // the loop needs for its call that shows nothing.
    const Row rows[] = {
        {"unticked: asked again next time", false, kAppFlagsDefault},
        {"ticked: that bit alone is cleared", true, kAppFlagsDefault & ~bit},
    };
    for (const Row& row : rows) {
        // Each row starts from the default flags, so a bit cleared by one row does not keep the
        // next row's box from opening.
        SetAppFlags(kAppFlagsDefault);
        const int answer = DriveBox<CMsgBoxEx>(
            [&] { return MsgBoxExAskBit(bit, kText, kCheckText, MB_ICONINFORMATION); },
            [&](CMsgBoxEx& box) {
                // Unlike the box shown without a state, this one starts unticked, so plain OK
                // keeps the notice.
                EXPECT_FALSE(checkBox(box)->isChecked()) << row.name;
                if (row.tick)
                    QTest::mouseClick(checkBox(box), Qt::LeftButton);
                perform(box, Act::Button1);
            });
        EXPECT_EQ(answer, IDOK) << row.name;
        EXPECT_EQ(GetAppFlags(), row.flagsAfter) << row.name;
    }
    // With the bit clear the notice is not shown at all.
    EXPECT_EQ(MsgBoxExAskBit(bit, kText, kCheckText, MB_ICONINFORMATION), 0);
    // An answer of 0 alone could come from a box that did open, so the test also asks Qt that no
    // modal window is up.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // The flags outlive the test; without this, later tests would run with the notice switched
    // off.
    SetAppFlags(kAppFlagsDefault);
}

// The captions given choose the type: with a second and a third the answers are those of
// Yes/No/Cancel, with a second alone those of Yes/No, and without a second the box is a notice
// with OK. A third caption without a second is ignored, so {"Close", nullptr, "Other"} shows one
// button.
TEST(MsgBoxEx, CustomCaptionsChooseTheType)
{
    struct Row {
        const char* name;
        const char* captions[3];
        Act act;
        int answer;
        // How many buttons are visible, counted from the left. A missing first caption still
        // counts: {nullptr, "No", nullptr} shows two buttons, the first with an empty text.
        int buttons;
    };
    const Row rows[] = {
        {"three captions: Yes/No/Cancel answers",
         {"Apply", "Discard", "Cancel"},
         Act::Button3,
         IDCANCEL,
         3},
        {"three captions: Escape", {"Apply", "Discard", "Cancel"}, Act::Escape, IDNO, 3},
        {"two captions: Yes/No answers",
         {"&Continue", "&Re-Recognize", nullptr},
         Act::Button1,
         IDYES,
         2},
        {"first caption only", {"Close", nullptr, nullptr}, Act::Button1, IDOK, 1},
        {"no second caption, whatever the third",
         {"Close", nullptr, "Other"},
         Act::Button1,
         IDOK,
         1},
        {"no first caption: an empty one", {nullptr, "No", nullptr}, Act::Button2, IDNO, 2},
    };
    for (const Row& row : rows) {
        int check = 0;
        const int answer = DriveBox<CMsgBoxEx>(
            [&] {
                return MsgBoxEx2(IDS_APP_TITLE, kText, IDS_DONT_SHOW_DIALOG_AGAIN, row.captions[0],
                                 row.captions[1], row.captions[2], &check);
            },
            [&](CMsgBoxEx& box) {
                for (int i = 0; i < 3; ++i) {
                    EXPECT_EQ(button(box, i + 1)->isVisible(), i < row.buttons) << row.name;
                    if (i < row.buttons) {
                        // Qt keeps the mnemonic sign in a button's text, so "&Continue" is
                        // compared with its ampersand.
                        EXPECT_EQ(button(box, i + 1)->text().toStdString(),
                                  row.captions[i] ? row.captions[i] : "")
                            << row.name;
                    }
                }
                perform(box, row.act);
            });
        EXPECT_EQ(answer, row.answer) << row.name;
    }
}

TEST(MsgBoxEx, ChosenDefaultButtonAnswersEnter)
{
    struct Row {
        const char* name;
        int defaultButton;
        // One bit for each button, from the left: 4 is button 1, 2 is button 2 and 1 is button 3.
        // So 7 enables all three, and 5 = 4 + 1 leaves button 2 disabled.
        std::uint8_t enabled;
        int answer;
    };
    // A default of -1 leaves Enter to button 1. In the last row button 2 is asked for but 5 & 2 is
    // 0, so it is disabled, Enter stays with button 1 and the answer is IDYES.
    const Row rows[] = {
        {"button 1 by default", -1, 7, IDYES},
        {"button 2 chosen", 2, 7, IDNO},
        {"button 3 chosen", 3, 7, IDCANCEL},
        {"a disabled choice changes nothing", 2, 5, IDYES},
    };
    for (const Row& row : rows) {
        CMsgBoxEx box;
        // Both fields are set before the box is shown, as the show operation builds the buttons'
        // state from them.
        box.m_nDefaultButton = row.defaultButton;
        box.m_bEnabledButtons = row.enabled;
        const int answer = DriveBox<CMsgBoxEx>(
            [&] {
                return box.ShowCustomIds(IDS_APP_TITLE, kText, kCheckText, IDS_BUTTON_YES,
                                         IDS_BUTTON_NO, IDS_BUTTON_CANCEL, MB_YESNOCANCEL);
            },
            [&](CMsgBoxEx& shown) {
                EXPECT_EQ(button(shown, 2)->isEnabled(), (row.enabled & 2) != 0) << row.name;
                // Enter is sent to the box, not to a button, so the answer comes from the box's
                // default button and not from whichever button the test picked.
                QTest::keyClick(&shown, Qt::Key_Return);
            });
        EXPECT_EQ(answer, row.answer) << row.name;
    }

    // MsgBoxEx3 passes its default button and style bits on.
    const int answer = DriveBox<CMsgBoxEx>(
        [] {
            // The third caption is 0, which leaves a Yes/No box, and the last argument asks for
            // button 2. Enter must then give IDNO; had the default been lost on the way, it would
            // give IDYES.
            return MsgBoxEx3(IDS_APP_TITLE, kText, kCheckText, IDS_BUTTON_YES, IDS_BUTTON_NO, 0,
                             MB_ICONQUESTION, nullptr, 2);
        },
        [](CMsgBoxEx& shown) { QTest::keyClick(&shown, Qt::Key_Return); });
    EXPECT_EQ(answer, IDNO);
}

// Escape stands for a button (button 2, or a notice's one button): while
// that button is disabled, it answers nothing.
TEST(MsgBoxEx, ADisabledButtonKeepsEscapeFromAnswering)
{
    struct Row {
        const char* name;
        int style;
        std::uint8_t enabled; // 4 button 1, 2 button 2, 1 button 3
        int disabled;
    };
    // Each mask takes away just the button that Escape stands for: 5 = 4 + 1 lacks button 2, and 3
    // = 2 + 1 lacks button 1, the only one a notice shows.
    const Row rows[] = {
        {"Yes/No/Cancel without button 2", MB_YESNOCANCEL, 5, 2},
        {"a notice without its button", MB_OK, 3, 1},
    };
    for (const Row& row : rows) {
        CMsgBoxEx box;
        box.m_bEnabledButtons = row.enabled;
        // Neither Escape nor the session's end may close the box here. DriveBox reports kStillOpen
        // when the box is still up after the callable has run, so any real answer fails the row.
        EXPECT_EQ(DriveBox<CMsgBoxEx>(
                      [&] { return box.ShowIds(IDS_APP_TITLE, kText, kCheckText, row.style); },
                      [&](CMsgBoxEx& shown) {
                          EXPECT_FALSE(button(shown, row.disabled)->isEnabled()) << row.name;
                          perform(shown, Act::Escape);
                          perform(shown, Act::EndOfSession);
                      }),
                  kStillOpen)
            << row.name;
    }
}

TEST(MsgBoxEx, AnUnpreparedBoxDoesNotOpen)
{
    CMsgBoxEx box;
    // DoModal without a show operation before it returns -1 at once, so it needs no DriveBox to
    // close anything.
    EXPECT_EQ(box.DoModal(), -1);
    EXPECT_FALSE(box.isVisible());
    // A show operation prepares it once; the next run needs another.
    EXPECT_EQ(showAndAct(MB_OK, [](CMsgBoxEx& shown) { perform(shown, Act::Button1); }), IDOK);
    // showAndAct ran a box of its own, so this one is still unprepared: showing one box does not
    // prepare another.
    EXPECT_EQ(box.DoModal(), -1);
}

TEST(MsgBoxEx, MissingTextsLeaveEmptyTexts)
{
    CMsgBoxEx box;
    // An id without a string must neither stop the box from opening nor put a placeholder in it.
    // An empty QString compares equal to a null one, so either passes below.
    DriveBox<CMsgBoxEx>([&] { return box.ShowIds(kNoSuchText, kNoSuchText, kNoSuchText, MB_OK); },
                        [](CMsgBoxEx& shown) {
                            EXPECT_EQ(shown.windowTitle(), QString());
                            EXPECT_EQ(checkBox(shown)->text(), QString());
                            perform(shown, Act::Button1);
                        });
}

TEST(MsgBoxEx, MultiLineCaptionsMakeTallerButtons)
{
    // Gives the height of button 1 in a box whose second button bears the caption. All three
    // buttons must share one height, so a line break in the middle caption makes its neighbours
    // taller too.
    const auto heightFor = [](const char* caption) {
        int height = 0;
        DriveBox<CMsgBoxEx>(
            [&] {
                return MsgBoxEx2(IDS_APP_TITLE, kText, kCheckText, "OK", caption, "Cancel",
                                 nullptr);
            },
            [&](CMsgBoxEx& box) {
                height = button(box, 1)->height();
                EXPECT_EQ(button(box, 2)->height(), height);
                EXPECT_EQ(button(box, 3)->height(), height);
                perform(box, Act::Button1);
            });
        return height;
    };
    const int one = heightFor("New");
    // The height stays 0 if the box never came up, and with 0 both sums below would hold as 0 = 0
    // + 2 / 4, so the test stops here instead.
    ASSERT_GT(one, 0);
    // Each line after the first adds three quarters of the one-line height, rounded to the nearest
    // unit by the + 2. With a height of 23, two lines give 23 + 71 / 4 = 40.
    EXPECT_EQ(heightFor("OK\nNew"), one + (one * 3 + 2) / 4);
    // The two extra lines are rounded once, together: a height of 23 gives 23 + 140 / 4 = 58,
    // where adding 17 twice would give 57.
    EXPECT_EQ(heightFor("OK\nNew\nBox"), one + (one * 2 * 3 + 2) / 4);
}

TEST(MsgBoxEx, WideCaptionsWidenTheirButtonAndRecentreTheRow)
{
    struct Row {
        const char* name;
        const char* captions[3];
        bool widened;
    };
    const Row rows[] = {
        {"captions that fit keep the row", {"Yes", "No", "Cancel"}, false},
        {"a wide caption", {"Yes", "Create a new document with these changes", "Cancel"}, true},
        {"a wide caption in a two-button box",
         {"Create a new document with these changes", "No", nullptr},
         true},
        {"a wide caption in a one-button box",
         {"Create a new document with these changes", nullptr, nullptr},
         true},
    };
    for (const Row& row : rows) {
        DriveBox<CMsgBoxEx>(
            [&] {
                return MsgBoxEx2(IDS_APP_TITLE, kText, kCheckText, row.captions[0], row.captions[1],
                                 row.captions[2], nullptr);
            },
            [&](CMsgBoxEx& box) {
                const QFontMetrics fm(box.font());
                // Only the visible buttons count, kept from left to right, so the margins and
                // overlaps below are measured on the row the user sees. At least one must be
                // visible, as front and back need an element.
                std::vector<QPushButton*> shown;
                for (int i = 1; i <= 3; ++i)
                    if (button(box, i)->isVisible())
                        shown.push_back(button(box, i));
                const int left = shown.front()->x();
                const int right = box.width() - (shown.back()->x() + shown.back()->width());
                // The free space left and right of the row may differ by up to 4 pixels, which
                // leaves room for rounding when the widths are converted and halved.
                EXPECT_LE(std::abs(left - right), 4) << row.name << ": the row is centred";
                for (std::size_t i = 0; i < shown.size(); ++i) {
                    QPushButton* b = shown[i];
                    // TextShowMnemonic leaves the mnemonic ampersand out of the measured width, as
                    // it is not drawn as a character.
                    EXPECT_GE(b->width(), fm.size(Qt::TextShowMnemonic, b->text()).width())
                        << row.name << ": every caption fits";
                    if (i > 0) {
                        EXPECT_GT(b->x(), shown[i - 1]->x() + shown[i - 1]->width())
                            << row.name << ": no overlap";
                    }
                }
                // The width of a button that was not widened: 52 units of a quarter of the average
                // character width. With an average of 7 pixels that is 364 / 4 = 91.
                const int stockWidth = 52 * fm.averageCharWidth() / 4;
                const bool widened = std::any_of(shown.begin(), shown.end(), [&](QPushButton* b) {
                    return b->width() > stockWidth;
                });
                EXPECT_EQ(widened, row.widened) << row.name;
                perform(box, Act::Button1);
            });
    }
}

// The answers are those of a Yes/No box although the captions differ: the second button reads
// Ignore and still gives IDNO, so callers must compare with IDYES and IDNO and not with IDIGNORE.
TEST(MsgBoxEx, AskTwoButtonsHasNoCheckBox)
{
    const int answer = DriveBox<CMsgBoxEx>(
        [] { return CMsgBoxEx::AskTwoButtons(IDS_APP_TITLE, "Improper resolution", 24604, 24600); },
        [](CMsgBoxEx& box) {
            EXPECT_FALSE(checkBox(box)->isVisible());
            EXPECT_EQ(button(box, 1)->text(), QStringLiteral("OK"));
            EXPECT_EQ(button(box, 2)->text(), QStringLiteral("Ignore"));
            EXPECT_FALSE(button(box, 3)->isVisible());
            perform(box, Act::Button2);
        });
    EXPECT_EQ(answer, IDNO);
}

TEST(WidgetMessageBox, AnswersTheCoresMessages)
{
    CWidgetMessageBox widgetBox;
    // The installed box is a local of this test. The previous one is kept and put back at the end,
    // or the core would hold a pointer to a destroyed object. The checks in between are EXPECT and
    // not ASSERT, so a failed one does not skip that step.
    platform::IMessageBox* previous = platform::SetMessageBox(&widgetBox);
    struct Row {
        const char* name;
        platform::MsgButtons buttons;
        platform::MsgIcon icon;
        Act act;
        platform::MsgAnswer answer;
    };
    const Row rows[] = {
        {"Yes/No: No", platform::MsgButtons::YesNo, platform::MsgIcon::Error, Act::Button2,
         platform::MsgAnswer::No},
        {"Retry/Cancel: Escape", platform::MsgButtons::RetryCancel, platform::MsgIcon::Warning,
         Act::Escape, platform::MsgAnswer::Cancel},
        {"OK without icon", platform::MsgButtons::Ok, platform::MsgIcon::None, Act::Button1,
         platform::MsgAnswer::Ok},
    };
    for (const Row& row : rows) {
        platform::MsgAnswer answer = platform::MsgAnswer::Ok;
        DriveBox<CMsgBoxEx>(
            [&] {
                answer = platform::ShowMessage(kText, IDS_APP_TITLE, row.buttons, row.icon);
                // DriveBox wants an int, but ShowMessage answers with a MsgAnswer, so the answer
                // leaves through the captured variable and the 0 means nothing.
                return 0;
            },
            [&](CMsgBoxEx& box) {
                EXPECT_FALSE(checkBox(box)->isVisible()) << row.name;
                // MsgIcon::None hides the icon, whereas a box shown directly without icon bits
                // gets the warning icon.
                EXPECT_EQ(box.findChild<QLabel*>(QStringLiteral("icon"))->isVisible(),
                          row.icon != platform::MsgIcon::None)
                    << row.name;
                EXPECT_EQ(box.windowTitle().toStdString(), "Orvanta 3.4 Vireo");
                perform(box, row.act);
            });
        EXPECT_EQ(answer, row.answer) << row.name;
    }
    platform::SetMessageBox(previous);
}

// A core message's detail (which check failed, where) is shown below its text.
TEST(WidgetMessageBox, ShowsADetailBelowTheText)
{
    CWidgetMessageBox widgetBox;
    platform::IMessageBox* previous = platform::SetMessageBox(&widgetBox);
    platform::Message message;
    message.textId = kText;
    message.captionId = IDS_APP_TITLE;
    message.icon = platform::MsgIcon::Error;
    message.detail = "stave size at offset 2875: 512";
    DriveBox<CMsgBoxEx>(
        [&] {
            // The capture spans just the ShowMessage call, which returns once the box is answered.
            // It has to be ended by GetCapturedStderr before another capture can start.
            testing::internal::CaptureStderr();
            platform::ShowMessage(message);
            EXPECT_NE(testing::internal::GetCapturedStderr().find(message.detail),
                      std::string::npos)
                << "and it is kept in the log";
            return 0;
        },
        [&](CMsgBoxEx& box) {
            const std::string shown =
                box.findChild<QLabel*>(QStringLiteral("text"))->text().toStdString();
            // rfind with position 0 can match only at the start, so a result of 0 means that the
            // shown text begins with the message's own text.
            EXPECT_EQ(shown.rfind(message.Text(), 0), 0u) << shown;
            // The detail follows after a blank line, which keeps it apart from a text that may
            // itself have several lines.
            EXPECT_NE(shown.find("\n\nstave size at offset 2875: 512"), std::string::npos) << shown;
            perform(box, Act::Button1);
        });
    platform::SetMessageBox(previous);
}

// A message without a caption of its own (the MIDI reader's) bears the
// program's name, and a message shown while a modal dialog is up comes up
// over that dialog, not behind it over the main window.
TEST(WidgetMessageBox, ComesUpOverTheActiveDialogWithTheProgramsName)
{
    CWidgetMessageBox widgetBox;
    platform::IMessageBox* previous = platform::SetMessageBox(&widgetBox);
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Working"));
    // Both values are noted while the box is open and checked after everything has closed. The
    // title is copied, and the owner is only compared as an address, so neither needs the box to
    // live on.
    QWidget* owner = nullptr;
    std::string title;
    // Two modal loops are nested: the outer DriveBox runs the dialog, and its callable shows the
    // message through an inner DriveBox while the dialog is the active modal window.
    DriveBox<QDialog>([&] { return dialog.exec(); },
                      [&](QDialog& active) {
                          DriveBox<CMsgBoxEx>(
                              [&] {
                                  // The caption id 0 stands for a message without a caption, for
                                  // which the title must fall back to the program's name.
                                  platform::ShowMessage(kText, 0, platform::MsgButtons::Ok,
                                                        platform::MsgIcon::Error);
                                  return 0;
                              },
                              [&](CMsgBoxEx& box) {
                                  owner = box.parentWidget();
                                  title = box.windowTitle().toStdString();
                                  perform(box, Act::Button1);
                              });
                          // Ends the dialog's exec, and only after the inner box has been
                          // answered, so that the box never loses its parent while it is open.
                          active.reject();
                      });
    EXPECT_EQ(owner, &dialog);
    EXPECT_EQ(title, "Orvanta 3.4 Vireo");
    platform::SetMessageBox(previous);
}
