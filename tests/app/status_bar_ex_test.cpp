// The status bar's panes under a real mouse click: Go To with the kind of
// target of the pane, Page Setup or else Image Information, the zoom
// submenu at the click, and nothing of its own for a disabled pane.

#include "app/app_mode_flags.h"
#include "app/status_bar_ex.h"
#include "support/scripted_message_box.h"

#include <QLabel>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace status_bar_test
{
namespace
{

// A shown status bar whose outward calls are recorded instead of carried out. The callbacks read
// the members through `this`, so a test may change `pageSetupHandled` or `zoomMenu` after
// construction and the next click sees the new value.
struct Bar {
    Bar()
    {
        for (int id : {ID_PANE_PART, ID_PANE_PAGE, ID_PANE_COORDINATES, ID_PANE_SIZE, ID_PANE_ZOOM}) {
            auto* pane = new QLabel(QStringLiteral("pane %1").arg(id), &bar);
            // Five panes of at least 80 take 400 of the 700 pixels set below, which leaves room
            // for a message area beside them.
            pane->setMinimumWidth(80);
            bar.AddPane(id, pane);
        }
        // Bits add up over clicks and are never cleared, so an exact comparison needs a new Bar.
        bar.m_onSetModeBits = [this](std::uint32_t bits) { modes |= bits; };
        bar.m_onPostCommand = [this](int id) { posted.push_back(id); };
        // The result tells the bar whether the command was handled; false makes it fall back to
        // Image Information.
        bar.m_onSendCommand = [this](int id) {
            sent.push_back(id);
            return pageSetupHandled;
        };
        bar.m_onFindZoomMenu = [this]() -> QMenu* { return zoomMenu; };
        bar.m_onPopup = [this](QMenu& menu, QPoint global) {
            popups.push_back(&menu);
            popupAt = global;
            return true;
        };
        bar.resize(700, 30);
        bar.show();
        // Not ASSERT_TRUE: gtest's fatal assertions return from the function, which a constructor
        // does not allow.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&bar));
    }
    void Click(int id)
    {
        QLabel* pane = bar.Pane(id);
        // The click goes to the label, not the bar, and its position is in the label's own
        // coordinates.
        QTest::mouseClick(pane, Qt::LeftButton, {}, pane->rect().center());
    }

    CStatusBarEx bar;
    std::uint32_t modes = 0;
    std::vector<int> posted;
    std::vector<int> sent;
    bool pageSetupHandled = true;
    QMenu* zoomMenu = nullptr;
    std::vector<QMenu*> popups;
    QPoint popupAt;
};

TEST(StatusBarEx, PanesOpenGoToWithTheirKindOfTarget)
{
    struct Row {
        const char* name;
        int pane;
        std::uint32_t bits;
    };
    const Row rows[] = {
        {"part number", ID_PANE_PART, kModeGoToPart},
        {"page number", ID_PANE_PAGE, kModeGoToPage},
        {"coordinates", ID_PANE_COORDINATES, kModeGoToPart | kModeGoToPage},
    };
    for (const Row& row : rows) {
        // A new Bar for each row, or the bits and posted commands of earlier rows would be counted
        // again.
        Bar bar;
        bar.Click(row.pane);
        EXPECT_EQ(bar.modes, row.bits) << row.name;
        EXPECT_EQ(bar.posted, std::vector<int>{ID_VIEW_GO_TO}) << row.name;
        EXPECT_TRUE(bar.sent.empty()) << row.name;
    }
}

TEST(StatusBarEx, SizePaneOpensPageSetupOrElseImageInformation)
{
    Bar score;
    score.Click(ID_PANE_SIZE);
    EXPECT_EQ(score.sent, std::vector<int>{ID_PAGE_SETUP});
    EXPECT_TRUE(score.posted.empty());

    Bar image;
    // Page Setup is still sent first; only its refusal leads to the posted command.
    image.pageSetupHandled = false;
    image.Click(ID_PANE_SIZE);
    EXPECT_EQ(image.sent, std::vector<int>{ID_PAGE_SETUP});
    EXPECT_EQ(image.posted, std::vector<int>{ID_IMAGE_INFORMATION});
    EXPECT_EQ(image.modes, 0u);
}

TEST(StatusBarEx, ZoomPanePopsUpTheZoomMenuOrSaysItIsMissing)
{
    ScriptedMessageBox messages;
    Bar bar;
    QMenu zoom;
    zoom.addAction(QStringLiteral("8%"))->setData(ID_ZOOM_FIRST);
    bar.zoomMenu = &zoom;
    bar.Click(ID_PANE_ZOOM);
    ASSERT_EQ(bar.popups.size(), 1u);
    EXPECT_EQ(bar.popups[0], &zoom);
    const QLabel* pane = bar.bar.Pane(ID_PANE_ZOOM);
    EXPECT_EQ(bar.popupAt, pane->mapToGlobal(pane->rect().center())) << "at the click";
    EXPECT_TRUE(messages.Calls().empty());

    // Without a menu the pop-up callback must not run, so the count stays at 1 from the first
    // click.
    bar.zoomMenu = nullptr;
    bar.Click(ID_PANE_ZOOM);
    EXPECT_EQ(bar.popups.size(), 1u);
    ASSERT_EQ(messages.Calls().size(), 1u);
    EXPECT_EQ(messages.Calls()[0].textId, IDS_CANT_FIND_MENU);
    EXPECT_EQ(messages.Calls()[0].icon, platform::MsgIcon::Warning);

    // A pop-up that cannot be shown says the same.
    bar.zoomMenu = &zoom;
    bar.bar.m_onPopup = [](QMenu&, QPoint) { return false; };
    bar.Click(ID_PANE_ZOOM);
    // The count is cumulative: one message for the missing menu, one for the refused pop-up.
    EXPECT_EQ(messages.Calls().size(), 2u);
}

TEST(StatusBarEx, DisabledPanesAndTheMessageAreaAreNotPanesClicked)
{
    ScriptedMessageBox messages;
    Bar bar;
    for (int id : {ID_PANE_PART, ID_PANE_PAGE, ID_PANE_COORDINATES, ID_PANE_SIZE, ID_PANE_ZOOM}) {
        bar.bar.Pane(id)->setEnabled(false);
        // `zoomMenu` is null here, so a zoom pane that still reacted would show up as a message
        // box call.
        bar.Click(id);
    }
    QTest::mouseClick(&bar.bar, Qt::LeftButton, {}, QPoint(5, 15));
    // The records accumulate, so one set of checks after the loop covers all six clicks.
    EXPECT_EQ(bar.modes, 0u);
    EXPECT_TRUE(bar.posted.empty());
    EXPECT_TRUE(bar.sent.empty());
    EXPECT_TRUE(bar.popups.empty());
    EXPECT_TRUE(messages.Calls().empty());
    // Called directly to see the result: false means the bar did not take the click.
    EXPECT_FALSE(bar.bar.OnLButtonDown(QPoint(5, 15)));
}

} // namespace
} // namespace status_bar_test
