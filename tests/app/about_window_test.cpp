// Help > About in the running program, by its keys: the box stands over the
// main window with its title picture (a stave and the program's name on
// cream paper), and Escape takes it away. At a first start the box comes by
// itself. The chime goes into a file of the test's (ALSA's file plugin).

#include "folder_watch.h"
#include "program_window.h"

#include <QColor>
#include <QImage>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <gtest/gtest.h>

namespace about_window
{

namespace
{

// The pixels of the title picture's paper within `box`: cream, far more
// red than blue, which no window of the program is painted with.
int creamPixels(const std::string& shot, const ShotRect& box)
{
    const QImage image(QString::fromStdString(shot));
    int count = 0;
    for (int y = box.y; y < box.y + box.height && y < image.height(); ++y) {
        for (int x = box.x; x < box.x + box.width && x < image.width(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            count += colour.red() >= 220 && colour.red() - colour.blue() >= 10 ? 1 : 0;
        }
    }
    return count;
}

// The title picture is 360 x 90 pixels: most of it is paper.
constexpr int kTitlePaper = 360 * 90 / 2;

class AboutWindow : public ProgramTest
{
protected:
    // ALSA's default device writes the chime into a file; its path.
    std::string ChimeIntoAFile()
    {
        const std::string captured = PathOf("chime.raw");
        const std::string config = PathOf("asound.conf");
        std::ofstream(config) << "pcm.!default { type file slave.pcm { type null } file \"" << captured
                              << "\" format \"raw\" }\n";
        m_aEnvironment.push_back("ALSA_CONFIG_PATH=" + config);
        return captured;
    }

    // The box's rectangle on the screen.
    ShotRect placeOf(const std::string& window) const
    {
        const std::string geometry = Shell("xdotool getwindowgeometry --shell " + window);
        return {ShellValue(geometry, "X"), ShellValue(geometry, "Y"), ShellValue(geometry, "WIDTH"),
                ShellValue(geometry, "HEIGHT")};
    }
};

} // namespace

TEST_F(AboutWindow, HelpAboutByKeysShowsTheBoxAndEscapeClosesIt)
{
    const VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    UseDisplay(display);
    const std::string chime = ChimeIntoAFile();

    const auto running = Run({Score("Sonatina.vov")});
    ASSERT_TRUE(running->WaitForLine("first-paint Sonatina.vov", kProgramStartTimeout));
    const std::string main = WaitForMainWindow();
    ASSERT_FALSE(main.empty());
    ASSERT_TRUE(Focus(main));
    ASSERT_TRUE(KeyOpeningAWindow("alt+h")) << "no menu after alt+h";
    Screenshot("about_help_menu.png");
    Shell("xdotool key a");
    const std::string about = WaitForWindow("^About Orvanta$");
    ASSERT_FALSE(about.empty()) << "no About box";
    const ShotRect box = placeOf(about);
    EXPECT_GT(box.width, 300);
    EXPECT_GT(box.height, 150);
    const std::string shot = ScreenshotShowing(
        "about_box.png", [&](const std::string& taken) { return creamPixels(taken, box) > kTitlePaper; });
    EXPECT_GT(creamPixels(shot, box), kTitlePaper) << shot;
    EXPECT_GT(InkIn(shot, {box.x, box.y + box.height / 2, box.width, box.height / 2}), 100)
        << "the version and rights lines";

    // Closing the box stops its chime: the box stays until the chime has
    // reached the test's device.
    const auto chimed = [&] {
        std::error_code error;
        return std::filesystem::file_size(chime, error) > 0u;
    };
    EXPECT_TRUE(WaitForFolderChange(std::filesystem::path(chime).parent_path().string(), kScreenTimeout, chimed))
        << "the chime went to the test's device";

    ASSERT_TRUE(Focus(about));
    ASSERT_TRUE(KeyClosingAWindow("Escape"));
    EXPECT_FALSE(Shown(about));
    Screenshot("about_closed.png");
    Quit(*running);
}

// The first start greets the user with the box, in splash mode; Escape
// takes it away and the program goes on.
TEST_F(AboutWindow, TheFirstStartShowsTheBoxByItself)
{
    const VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    UseDisplay(display);
    ChimeIntoAFile();
    StoreRunCount(0);

    const auto running = Run({});
    const std::string about = WaitForWindow("^About Orvanta$");
    ASSERT_FALSE(about.empty()) << "no About box at the first start";
    const ShotRect box = placeOf(about);
    const std::string shot = ScreenshotShowing(
        "about_first_start.png", [&](const std::string& taken) { return creamPixels(taken, box) > kTitlePaper; });
    EXPECT_GT(creamPixels(shot, box), kTitlePaper) << shot;
    ASSERT_TRUE(Focus(about));
    ASSERT_TRUE(KeyClosingAWindow("Escape"));
    ASSERT_FALSE(WaitForMainWindow().empty());
    Quit(*running);
}

} // namespace about_window
