// The status bar in the real program: a click on its zoom pane pops up the
// View > Zoom submenu at the pointer, Escape closes it, and a zoom chosen
// from it shows the page at that zoom; the Orvanta toolbar shows its voice
// buttons drawn for voice 1.

#include "program_window.h"

#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace status_bar_window
{
namespace
{

struct Box {
    int x = -1;
    int y = -1;
    int width = 0;
    int height = 0;
};

class StatusBarWindow : public ProgramTest
{
protected:
    Box BoxOf(const std::string& window) const
    {
        const std::string shell = Shell("xdotool getwindowgeometry --shell " + window);
        return {ShellValue(shell, "X"), ShellValue(shell, "Y"), ShellValue(shell, "WIDTH"),
                ShellValue(shell, "HEIGHT")};
    }
    // Clicks at (x, y) and waits until a window that was not on the screen
    // is (a pop-up menu); false when none came.
    bool ClickOpeningAWindow(int x, int y) const
    {
        const std::vector<std::uint32_t> before = m_pDisplay->Windows();
        Shell("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1");
        const auto deadline = std::chrono::steady_clock::now() + kScreenTimeout;
        for (;;) {
            const std::uint64_t seen = m_pDisplay->WindowChanges();
            for (const std::uint32_t window : m_pDisplay->Windows())
                if (std::find(before.begin(), before.end(), window) == before.end())
                    return true;
            if (!m_pDisplay->WaitForWindowChange(seen, deadline))
                return false;
        }
    }
    // White pixels along a row near the top of the document area, which
    // crosses the page at 8 % as well as at 25 %.
    int WhiteAcross(const std::string& shot, const Box& main) const
    {
        constexpr int kRowBelowTop = 200;
        const std::vector<int> greys = ImageGreys(shot, main.x, main.y + kRowBelowTop, main.width, 1);
        return static_cast<int>(std::count(greys.begin(), greys.end(), 255));
    }
};

} // namespace

TEST_F(StatusBarWindow, ZoomPanePopsUpTheZoomMenuWhoseChoiceZoomsThePage)
{
    const std::string score = Score("bars.vov");
    const VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    UseDisplay(display);
    const auto running = Run({score});
    const std::string main = WaitForMainWindow();
    ASSERT_FALSE(main.empty());
    const Box box = BoxOf(main);
    const std::string opened = ScreenshotShowing("status_bar_open.png", [&](const std::string& shot) {
        return WhiteAcross(shot, box) > 100;
    });
    const int pageAt25 = WhiteAcross(opened, box);
    ASSERT_GT(pageAt25, 100) << "no page shown: " << opened;

    // The zoom pane is the last pane, left of the size grip.
    const int paneX = box.x + box.width - 35;
    const int paneY = box.y + box.height - 10;
    ASSERT_TRUE(ClickOpeningAWindow(paneX, paneY)) << "no menu from the zoom pane";
    Screenshot("status_bar_zoom_menu.png");
    ASSERT_TRUE(KeyClosingAWindow("Escape")) << "Escape left the menu";

    // Its first item, 8 %, shows the page at a third of its width.
    ASSERT_TRUE(ClickOpeningAWindow(paneX, paneY));
    Shell("xdotool key Down");
    ASSERT_TRUE(KeyClosingAWindow("Return"));
    const std::string zoomed = ScreenshotShowing("status_bar_zoom_8.png", [&](const std::string& shot) {
        return WhiteAcross(shot, box) < pageAt25 / 2;
    });
    EXPECT_LT(WhiteAcross(zoomed, box), pageAt25 / 2) << zoomed;
    EXPECT_GT(WhiteAcross(zoomed, box), 10) << "the page is still shown";
    Quit(*running);
}

} // namespace status_bar_window
