/*
 * Checks that a window rectangle survives a round trip through the settings and that restoring
 * never puts a window outside the desktop work area. One test writes a rectangle to the settings
 * and restores it onto a window, the other saves from a shown window and reads the setting back.
 * Both need a TempSettingsFile alive before the first access to the settings.
 */
#include "app/window_rect.h"
#include "platform/settings_store.h"
#include "platform/settings_test_file.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace
{

constexpr int kRectSetting = 10; // any setting id serves

} // namespace

TEST(WindowRect, RestoredRectanglesStayOnTheDesktop)
{
    const QRect work = GetDesktopWorkArea();
    ASSERT_FALSE(work.isEmpty());
    struct Row {
        const char* name;
        platform::SettingRect stored;
        bool restored;
        QRect geometry;
    };
    // Stored right and bottom edges are exclusive, so 50 to 450 is 400 wide. QRect::right() is the
    // last column inside, so a rectangle from right() - 99 keeps 100 columns after clipping.
    const Row rows[] = {
        {"inside", {50, 60, 450, 360}, true, QRect(50, 60, 400, 300)},
        {"partly off the desktop is clipped",
         {work.right() - 99, work.bottom() - 49, work.right() + 301, work.bottom() + 151},
         true,
         QRect(work.right() - 99, work.bottom() - 49, 100, 50)},
        {"wholly outside stays where it was",
         {work.right() + 100, 10, work.right() + 400, 200},
         false,
         QRect(5, 5, 120, 80)},
    };
    for (const Row& row : rows) {
        TempSettingsFile file;
        QWidget window;
        window.setGeometry(5, 5, 120, 80);
        // Must come before the write below, while the row's settings are still empty.
        EXPECT_FALSE(RestoreWindowRect(kRectSetting, &window)) << row.name << ": nothing stored";
        ASSERT_TRUE(platform::WriteSettingRect(kRectSetting, row.stored));
        EXPECT_EQ(RestoreWindowRect(kRectSetting, &window), row.restored) << row.name;
        EXPECT_EQ(window.geometry(), row.geometry) << row.name;
    }
}

TEST(WindowRect, AMaximisedOrMinimisedWindowKeepsTheEarlierRectangle)
{
    TempSettingsFile file;
    QWidget window;
    window.setGeometry(20, 30, 300, 200);
    window.show();
    ASSERT_TRUE(SaveWindowRect(kRectSetting, &window));
    platform::SettingRect stored;
    ASSERT_TRUE(platform::GetSettingRect(kRectSetting, stored));
    // Position 20, 30 and size 300 x 200 give the exclusive edges 320 and 230.
    EXPECT_EQ(stored.left, 20);
    EXPECT_EQ(stored.top, 30);
    EXPECT_EQ(stored.right, 320);
    EXPECT_EQ(stored.bottom, 230);

    for (const Qt::WindowState state : {Qt::WindowMaximized, Qt::WindowMinimized}) {
        window.setWindowState(state);
        EXPECT_FALSE(SaveWindowRect(kRectSetting, &window)) << state;
        ASSERT_TRUE(platform::GetSettingRect(kRectSetting, stored));
        EXPECT_EQ(stored.right, 320) << state;
        // Back to normal, so that the minimised case does not start from a maximised window.
        window.setWindowState(Qt::WindowNoState);
    }
}
