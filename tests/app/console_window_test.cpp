// The playback console and the Mini Console in the real program: a MIDI
// file opens with its console of three rows; the console's Esc in the
// rows hides it and Playback > Console (Ctrl+9) shows it again; the Mini
// Console's Play shows its pause image; the console is dragged by its
// background and reopens where it was left; the program ends cleanly
// while a song plays.

#include "program_window.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace
{
struct WindowBox {
    int x = -1;
    int y = -1;
    int width = 0;
    int height = 0;
};

// The Mini Console's play and pause images' inks (resources/console).
constexpr unsigned kMiniPlayInk = 0x00A000;
constexpr unsigned kMiniPauseInk = 0x0000C8;
// Where the main window's toolbars lie on the display.
constexpr int kToolbarRows = 160;
// A colour label is a square of this many pixels or more.
constexpr int kLabelSide = 10;

class ConsoleWindow : public ProgramTest
{
protected:
    WindowBox Box(const std::string& window) const
    {
        const std::string shell = Shell("xdotool getwindowgeometry --shell " + window);
        return {ShellValue(shell, "X"), ShellValue(shell, "Y"), ShellValue(shell, "WIDTH"),
                ShellValue(shell, "HEIGHT")};
    }
    // The middle of the pixels of `ink` in the top rows of `shot`; (-1, -1)
    // when there are none.
    std::pair<int, int> InkCentre(const std::string& shot, unsigned ink) const
    {
        return CScreenImage(shot)
            .CentreOf({0, 0, VirtualDisplay::kWidth, kToolbarRows}, ink)
            .value_or(std::make_pair(-1, -1));
    }
    // Runs of dark or saturated pixels at least kLabelSide long down the
    // console's voice column: its colour labels, one a row.
    int ColourLabels(const std::string& shot, const WindowBox& console, int column) const
    {
        const std::vector<int> greys =
            ImageGreys(shot, console.x + column, console.y, 1, console.height);
        int labels = 0;
        int run = 0;
        for (const int grey : greys) {
            run = grey < 100 ? run + 1 : 0;
            if (run == kLabelSide)
                ++labels;
        }
        return labels;
    }
    // Hides the console through the Esc of its rows: a click on the rows'
    // background gives them the keyboard.
    bool HideByItsRows(const std::string& console)
    {
        const WindowBox box = Box(console);
        Shell("xdotool mousemove " + std::to_string(box.x + 12) + " " +
              std::to_string(box.y + box.height - 8) + " click 1");
        return KeyClosingAWindow("Escape");
    }
};
} // namespace

TEST_F(ConsoleWindow, TheConsoleShowsTheRowsAndTheMiniConsolePlays)
{
    const std::string home = PathOf("home");
    UseFreshHome();
    // The synthesizer opens ALSA's default device, here one that plays
    // nowhere, so no sound hardware is needed.
    std::ofstream(home + "/.asoundrc") << "pcm.!default { type null }\n";
    const std::string song =
        std::string{ORVANTA_FIXTURES_DIR} + "/midi/test-multichannel-chords-3.mid";

    const VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    UseDisplay(display);
    const auto running = Run({song});
    const std::string main = WaitForMainWindow();
    ASSERT_FALSE(main.empty());
    std::string console = WaitForWindow("^PLAYBACK CONSOLE$");
    ASSERT_FALSE(console.empty()) << "the file opened without its console";
    Screenshot("console_at_open.png");

    ASSERT_TRUE(HideByItsRows(console)) << "the rows' Esc left the console";
    ASSERT_TRUE(Focus(main));
    ASSERT_TRUE(KeyOpeningAWindow("ctrl+9")) << "Playback > Console showed nothing";
    console = WaitForWindow("^PLAYBACK CONSOLE$");
    ASSERT_FALSE(console.empty());
    const WindowBox opened = Box(console);
    // The voice labels lie under the "Voice" header, about a sixteenth of
    // the way across: a column through their left part, clear of the digit.
    const int voiceColumn = opened.width * 46 / 735;
    const std::string rows = ScreenshotShowing("console_rows.png", [&](const std::string& shot) {
        return ColourLabels(shot, opened, voiceColumn) == 3;
    });
    EXPECT_EQ(ColourLabels(rows, opened, voiceColumn), 3) << "not three rows: " << rows;
    EXPECT_GT(opened.width, VirtualDisplay::kWidth / 3);
    EXPECT_LT(opened.height, VirtualDisplay::kHeight / 2) << "the console is as tall as its rows";

    // The main frame shows the Mini Console with a MIDI document (else View >
    // Mini Console does); its Play plays and shows the pause image.
    if (InkCentre(rows, kMiniPlayInk).first < 0) {
        ASSERT_TRUE(Focus(main));
        ASSERT_TRUE(KeyOpeningAWindow("alt+v"));
        Shell("xdotool key m");
    }
    const std::string bar = ScreenshotShowing("mini_console.png", [&](const std::string& shot) {
        return InkCentre(shot, kMiniPlayInk).first >= 0;
    });
    const auto [playX, playY] = InkCentre(bar, kMiniPlayInk);
    ASSERT_GE(playX, 0) << "no Mini Console play button: " << bar;
    Shell("xdotool mousemove " + std::to_string(playX) + " " + std::to_string(playY) + " click 1");
    const std::string playing =
        ScreenshotShowing("mini_console_playing.png", [&](const std::string& shot) {
            return InkCentre(shot, kMiniPauseInk).first >= 0;
        });
    const auto [pauseX, pauseY] = InkCentre(playing, kMiniPauseInk);
    EXPECT_NEAR(pauseX, playX, 6) << "no pause image where Play was: " << playing;
    EXPECT_NEAR(pauseY, playY, 6);
    Shell("xdotool mousemove " + std::to_string(playX) + " " + std::to_string(playY) + " click 1");

    // A drag of the console's background moves it; it reopens there.
    const WindowBox before = Box(console);
    Shell("xdotool mousemove " + std::to_string(before.x + 2) + " " +
          std::to_string(before.y + 20) + " mousedown 1");
    Shell("xdotool mousemove " + std::to_string(before.x + 42) + " " +
          std::to_string(before.y + 70));
    Shell("xdotool mousemove " + std::to_string(before.x + 82) + " " +
          std::to_string(before.y + 120) + " mouseup 1");
    const WindowBox dragged = Box(console);
    EXPECT_EQ(dragged.x, before.x + 80);
    EXPECT_EQ(dragged.y, before.y + 100);
    Screenshot("console_dragged.png");
    ASSERT_TRUE(HideByItsRows(console));
    ASSERT_TRUE(Focus(main));
    ASSERT_TRUE(KeyOpeningAWindow("ctrl+9"));
    console = WaitForWindow("^PLAYBACK CONSOLE$");
    ASSERT_FALSE(console.empty());
    const WindowBox reopened = Box(console);
    EXPECT_EQ(reopened.x, dragged.x);
    EXPECT_EQ(reopened.y, dragged.y);
    Screenshot("console_reopened.png");
    Quit(*running);
}

// The program ends while a song plays: its document closes while the clock
// that plays it is still there, and the program ends cleanly.
TEST_F(ConsoleWindow, EndingWhileASongPlaysEndsCleanly)
{
    const std::string home = PathOf("home");
    UseFreshHome();
    std::ofstream(home + "/.asoundrc") << "pcm.!default { type null }\n";
    const std::string song =
        std::string{ORVANTA_FIXTURES_DIR} + "/midi/test-multichannel-chords-3.mid";

    const VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    UseDisplay(display);
    const auto running = Run({song});
    const std::string main = WaitForMainWindow();
    ASSERT_FALSE(main.empty());
    const std::string console = WaitForWindow("^PLAYBACK CONSOLE$");
    ASSERT_FALSE(console.empty());
    // The console opens over the Mini Console.
    ASSERT_TRUE(HideByItsRows(console)) << "the rows' Esc left the console";
    ASSERT_TRUE(Focus(main));
    if (InkCentre(Screenshot("ending_opened.png"), kMiniPlayInk).first < 0) {
        ASSERT_TRUE(KeyOpeningAWindow("alt+v"));
        Shell("xdotool key m");
    }
    const std::string bar = ScreenshotShowing("ending_mini_console.png", [&](const std::string& shot) {
        return InkCentre(shot, kMiniPlayInk).first >= 0;
    });
    const auto [playX, playY] = InkCentre(bar, kMiniPlayInk);
    ASSERT_GE(playX, 0) << "no Mini Console play button: " << bar;
    Shell("xdotool mousemove " + std::to_string(playX) + " " + std::to_string(playY) + " click 1");
    const std::string playing =
        ScreenshotShowing("ending_while_playing.png", [&](const std::string& shot) {
            return InkCentre(shot, kMiniPauseInk).first >= 0;
        });
    ASSERT_GE(InkCentre(playing, kMiniPauseInk).first, 0) << "the song does not play: " << playing;
    Quit(*running);
}
