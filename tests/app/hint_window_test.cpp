/*
 * Drives the step-time keyboard window with Qt mouse and key events and checks what comes out: the
 * commands its picture sends, the keys it passes on, its visibility and the application flags.
 * Commands and typed keys both leave through the one router set with SetKeyRouter, where a
 * recorder collects them for comparison with tables of expected values. The router and the flags
 * are shared state that outlives a window, so each recorder lives in a narrow scope and the last
 * test puts the default flags back.
 */
#include "app/app_flags.h"
#include "app/hint_window.h"
#include "app/key_route.h"
#include "app/window_rect.h"

#include <QApplication>
#include <QCheckBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <vector>

namespace
{

// Installs a key router that records what reaches it.
class RecordingRouter
{
public:
    // The value of consume is the router's answer to each key: true takes the key, while false
    // leaves it to the window, which the Escape check depends on.
    explicit RecordingRouter(bool consume = true)
    {
        SetKeyRouter([this, consume](const RoutedKey& key) {
            m_keys.push_back(key);
            return consume;
        });
    }
    // Installs an empty router before m_keys is destroyed, since the lambda writes into it. The
    // router that was set earlier is not restored, so two recorders must not overlap.
    ~RecordingRouter() { SetKeyRouter({}); }
    // The installed lambda holds this object's address, and a copy's destructor would clear the
    // router while the original was still recording.
    RecordingRouter(const RecordingRouter&) = delete;
    RecordingRouter& operator=(const RecordingRouter&) = delete;

    // Filters out typed keys and keeps the order of arrival. An empty result means that no command
    // was sent.
    std::vector<int> Commands() const
    {
        std::vector<int> commands;
        for (const RoutedKey& key : m_keys)
            if (key.kind == RoutedKey::Kind::Command)
                commands.push_back(key.command);
        return commands;
    }
    const std::vector<RoutedKey>& Keys() const { return m_keys; }

private:
    std::vector<RoutedKey> m_keys;
};

// Delivers the event synchronously, so a caller can check the widget's state on the next line
// without running an event loop.
void sendMouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButtons held)
{
    // In Qt a move has no button that caused it; the buttons being held travel separately in held.
    // For a release, held must already leave out the button that went up.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), button, held,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

QPoint centreOf(const KeyRegion& r)
{
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

} // namespace

TEST(HintWindow, TheStepTimeKeyboardIsSetUpFromItsResources)
{
    CHintWnd window;
    EXPECT_FALSE(window.isVisible()) << "made hidden; its owner shows it";
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Step Time Recording Keyboard"));
    EXPECT_EQ(window.findChild<QCheckBox*>(QStringLiteral("check"))->text(),
              QStringLiteral("Do not display this window in the future"));
    CKeyRegionCtrl* picture = window.KeyPicture();
    EXPECT_EQ(picture->BitmapWidth(), 300);
    EXPECT_EQ(picture->BitmapHeight(), 236);
    EXPECT_EQ(picture->size(), QSize(300, 236));
    // The command table in the next test has one row for each of these twenty regions.
    EXPECT_EQ(picture->Regions().size(), 20u);
    // The window was fitted around the picture: everything stays inside it
    // and below the picture.
    const QWidget* close = window.findChild<QPushButton*>(QStringLiteral("close"));
    const QCheckBox* check = window.findChild<QCheckBox*>(QStringLiteral("check"));
    EXPECT_TRUE(window.rect().contains(close->geometry()));
    EXPECT_TRUE(window.rect().contains(check->geometry()));
    // QRect::bottom() is the last row inside the rectangle: a picture 236 high at y 0 has bottom
    // 235, so Close may start at 236.
    EXPECT_GT(close->y(), picture->geometry().bottom());
    EXPECT_GE(check->width(), check->sizeHint().width()) << "the whole text shows";
    EXPECT_LT(check->geometry().right(), close->x()) << "beside Close, not under it";

    CBitmapHintDlg missing;
    EXPECT_FALSE(missing.Create(146, 145, 9999, true)) << "no bitmap, no window";
    EXPECT_FALSE(missing.isVisible());
}

TEST(HintWindow, EachKeySendsItsCommand)
{
    struct Row {
        const char* key;
        QPoint at;
        std::vector<int> commands;
    };
    // Points are in the picture's own coordinates. Right and Enter share 325, and Shift+Right and
    // + share 327, so a command alone doesn't tell which key was hit. The last three rows probe
    // the edges: x 150 still belongs to "/", x 199 no longer does.
    const Row rows[] = {
        {"/", {175, 30}, {310}},
        {"*", {225, 30}, {311}},
        {"-", {270, 30}, {312}},
        {"7", {125, 75}, {313}},
        {"8", {175, 75}, {314}},
        {"9", {225, 75}, {315}},
        {"4", {125, 125}, {320}},
        {"5", {175, 125}, {321}},
        {"6", {225, 125}, {322}},
        {"1", {125, 175}, {317}},
        {"2", {175, 175}, {318}},
        {"3", {225, 175}, {319}},
        {"0", {150, 215}, {316}},
        {".", {225, 215}, {323}},
        {"Left", {20, 65}, {324}},
        {"Right", {70, 65}, {325}},
        {"Enter", {275, 180}, {325}},
        {"Shift+Left", {20, 165}, {326}},
        {"Shift+Right", {70, 165}, {327}},
        {"+", {275, 90}, {327}},
        {"a region's left and top edges are inside", {150, 14}, {310}},
        {"its right edge is outside", {199, 30}, {}},
        {"between the keys", {50, 120}, {}},
    };
    CHintWnd window;
    window.show();
    for (const Row& row : rows) {
        // A fresh recorder for each row keeps one click's commands out of the next comparison,
        // while the window itself is reused.
        RecordingRouter router;
        QTest::mouseClick(window.KeyPicture(), Qt::LeftButton, {}, row.at);
        EXPECT_EQ(router.Commands(), row.commands) << row.key;
    }
}

TEST(HintWindow, AKeyActsOnlyWhenReleasedOverIt)
{
    CHintWnd window;
    window.show();
    CKeyRegionCtrl* picture = window.KeyPicture();
    // Index 7 counts from 0 in the order of the table above (/, *, -, 7, 8, 9, 4, 5), which is why
    // dragging off and back expects 321.
    const QPoint five = centreOf(picture->Regions()[7]);
    const QPoint six = centreOf(picture->Regions()[8]);
    const QPoint gap(50, 120);
    struct Row {
        const char* name;
        std::vector<QPoint> path; // press at the first, move through, release at the last
        std::vector<int> commands;
    };
    const Row rows[] = {
        {"released outside", {five, gap}, {}},
        {"released on another key", {five, six}, {}},
        {"dragged off and back", {five, gap, five}, {321}},
    };
    for (const Row& row : rows) {
        RecordingRouter router;
        sendMouse(picture, QEvent::MouseButtonPress, row.path.front(), Qt::LeftButton);
        EXPECT_EQ(picture->PressedRegion(), 7) << row.name;
        // Starts at 1 because the press used the first point. The last point gets a move and then
        // the release, so {five, gap} is press on five, move to gap, release at gap.
        for (std::size_t i = 1; i < row.path.size(); ++i)
            sendMouse(picture, QEvent::MouseMove, row.path[i], Qt::LeftButton);
        sendMouse(picture, QEvent::MouseButtonRelease, row.path.back(), Qt::NoButton);
        EXPECT_EQ(router.Commands(), row.commands) << row.name;
        // -1 stands for no region. The release has to clear the pressed key even when it sends
        // nothing, or the next row would begin with a stale one.
        EXPECT_EQ(picture->PressedRegion(), -1) << row.name;
    }

    // Without a button held, the key under the mouse is the hover key.
    sendMouse(picture, QEvent::MouseMove, six, Qt::NoButton);
    EXPECT_EQ(picture->HoverRegion(), 8);
    sendMouse(picture, QEvent::MouseMove, gap, Qt::NoButton);
    EXPECT_EQ(picture->HoverRegion(), -1);
}

TEST(HintWindow, KeysTypedInTheWindowAreOfferedToTheScore)
{
    CHintWnd window;
    window.show();
    {
        RecordingRouter router;
        // The key goes to the Close button and not to the window, so this also shows that keys are
        // offered to the router when a child has the focus.
        QTest::keyClick(window.findChild<QPushButton*>(QStringLiteral("close")), Qt::Key_5,
                        Qt::KeypadModifier);
        // Stops the test here on a wrong count, because the lines below index both entries.
        ASSERT_EQ(router.Keys().size(), 2u) << "down and up";
        EXPECT_EQ(router.Keys()[0].kind, RoutedKey::Kind::KeyDown);
        EXPECT_EQ(router.Keys()[0].key, Qt::Key_5);
        EXPECT_EQ(router.Keys()[0].modifiers, static_cast<int>(Qt::KeypadModifier));
        EXPECT_EQ(router.Keys()[1].kind, RoutedKey::Kind::KeyUp);
    }
    {
        // Keys the routing leaves alone reach the window: Escape hides it.
        RecordingRouter router(false);
        QTest::keyClick(&window, Qt::Key_Escape);
        EXPECT_FALSE(window.isVisible());
    }
}

TEST(HintWindow, CloseHidesAndKeepsTheCheckBox)
{
    CHintWnd window;
    window.show();
    QTest::mouseClick(window.findChild<QCheckBox*>(QStringLiteral("check")), Qt::LeftButton);
    QTest::mouseClick(window.findChild<QPushButton*>(QStringLiteral("close")), Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
    // The tick is read after the window was hidden; 1 means ticked.
    EXPECT_EQ(window.CheckState(), 1);
}

TEST(HintWindow, RecordingOpensAndClosesTheKeyboard)
{
    struct Row {
        const char* name;
        bool flagSet;
        bool tick;
        bool opened;
        // The whole flag word is compared, so a change to an unrelated flag fails the row too.
        std::uint32_t flagsAfter;
    };
    const Row rows[] = {
        {"switched off: not shown", false, false, false,
         kAppFlagsDefault & ~kAppFlagShowStepTimeKeyboard},
        {"shown, not ticked", true, false, true, kAppFlagsDefault},
        {"shown and ticked: switched off", true, true, true,
         kAppFlagsDefault & ~kAppFlagShowStepTimeKeyboard},
    };
    QWidget console;
    console.setGeometry(100, 100, 200, 150);
    console.show();
    for (const Row& row : rows) {
        SetAppFlags(row.flagSet ? kAppFlagsDefault
                                : kAppFlagsDefault & ~kAppFlagShowStepTimeKeyboard);
        std::unique_ptr<CHintWnd> window = OpenStepTimeKeyboard(&console);
        ASSERT_EQ(window != nullptr, row.opened) << row.name;
        if (window) {
            EXPECT_TRUE(window->isVisible()) << row.name;
            EXPECT_TRUE(GetDesktopWorkArea().contains(window->frameGeometry())) << row.name;
            // The console's client area starts at x 100 and is 200 wide, so without a frame its
            // right() is 299 and the keyboard may not start left of that.
            EXPECT_GE(window->x(), console.frameGeometry().right()) << row.name << ": beside it";
            if (row.tick)
                QTest::mouseClick(window->findChild<QCheckBox*>(QStringLiteral("check")),
                                  Qt::LeftButton);
        }
        // Also called with a null window in the first row, where it must leave the flags as they
        // were. It takes the pointer by reference and empties it.
        CloseStepTimeKeyboard(window);
        EXPECT_EQ(window, nullptr);
        EXPECT_EQ(GetAppFlags(), row.flagsAfter) << row.name;
    }
    SetAppFlags(kAppFlagsDefault);
}
