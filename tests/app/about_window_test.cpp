// Help > About in the running program, by its keys: the box stands over the
// main window with its title picture (a stave and the program's name on
// cream paper), and Escape takes it away. At a first start the box comes by
// itself, and only then: also when that start was killed. The chime goes
// into a file of the test's (ALSA's file plugin).

#include "folder_watch.h"
#include "program_window.h"

#include "app/settings_blocks.h"
#include "platform/settings_store.h"

#include <QColor>
#include <QImage>
#include <array>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>
#include <gtest/gtest.h>
#include <vector>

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

// The run counter stored in the settings file `file`; -1 while none is.
int storedRunCount(const std::string& file)
{
    std::array<std::uint8_t, ApplicationBlock::kSize> bytes{};
    platform::SetSettingsFile(file);
    const bool stored =
        platform::GetSettingBinary(IDS_SETTING_APPLICATION, bytes.data(), bytes.size());
    platform::SetSettingsFile({});
    if (!stored)
        return -1;
    ApplicationBlock application;
    application.Decode(bytes);
    return application.m_wRunCount;
}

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

// A start counts, and the files it opens are kept, from the first paint on:
// a program killed then (kill -9, a crash, a session ended under it) does
// not greet its user with the box again, and File lists the files it had.
TEST_F(AboutWindow, AKilledFirstStartIsNotFirstAgainAndKeepsItsRecentFile)
{
    const VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    UseDisplay(display);
    ChimeIntoAFile();
    UseFreshHome();
    // A new user: no settings at all.
    std::filesystem::remove(SettingsFile());
    const std::string score = Score("Minuet.vov");
    const std::string settingsFolder =
        std::filesystem::path(SettingsFile()).parent_path().string();

    const auto first = Run({score});
    ASSERT_TRUE(first->WaitForLine("first-paint Minuet.vov", kProgramStartTimeout));
    const std::string about = WaitForWindow("^About Orvanta$");
    ASSERT_FALSE(about.empty()) << "no About box at the first start";
    const ShotRect box = placeOf(about);
    const auto titleShown = [&](const std::string& taken) {
        return creamPixels(taken, box) > kTitlePaper;
    };
    ScreenshotShowing("killed_first_start.png", titleShown);
    const auto firstStored = [&] {
        return storedRunCount(SettingsFile()) == 1 &&
               RecentFiles() == std::vector<std::string>{score};
    };
    EXPECT_TRUE(WaitForFolderToFill(settingsFolder, kProgramStartTimeout, firstStored))
        << "the start and its file are not stored while it runs";
    first->Signal(SIGKILL);
    ASSERT_EQ(first->WaitForExit(kProgramExitTimeout), std::optional<int>(-SIGKILL));

    const auto second = Run({});
    const std::string main = WaitForMainWindow();
    ASSERT_FALSE(main.empty());
    // The second start is stored after its first paint; the box, had it
    // come, would have come before.
    EXPECT_TRUE(WaitForFolderToFill(settingsFolder, kProgramStartTimeout,
                                    [&] { return storedRunCount(SettingsFile()) == 2; }));
    EXPECT_EQ(Shell("xdotool search --onlyvisible --name '^About Orvanta$'"), "")
        << "the About box came again:\n" << VisibleWindows();

    // File's recent file, two steps up from its top (Exit, then the file),
    // opens the score.
    ASSERT_TRUE(Focus(main));
    ASSERT_TRUE(KeyOpeningAWindow("alt+f")) << "no menu after alt+f";
    Screenshot("killed_then_file_menu.png");
    Shell("xdotool key Up Up Return");
    EXPECT_TRUE(second->WaitForLine("first-paint Minuet.vov", kProgramStartTimeout))
        << "File's recent list did not open the score";
    Quit(*second);
}

} // namespace about_window
