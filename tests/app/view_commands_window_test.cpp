// The score view's commands in the real program on a display of the
// test's own: the Edit menu offers the clipboard and the edit modes
// (screenshot edit_menu_clipboard.png), and Options > Define Colors > Background >
// VOV Pane... opens the colour chooser (define_colour.png), whose colour,
// typed into it with xdotool, becomes the page's background in every
// score window (pane_colour.png); Options > Define Colors > Voices... opens
// Define Voice Colors with the voices' swatches (define_voice_colours.png),
// and View > Associate Image Files... its lists (associate_images.png).

#include "program_window.h"
#include "score_files.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

// The colour typed: a pale green, grey 237 as ImageMagick reads it.
constexpr const char* kPaleGreen = "#c0ffc0";
constexpr int kPaleGreenGrey = 237;

// How many greys of a row are `grey`, give or take one.
int countGrey(const std::vector<int>& row, int grey)
{
    int count = 0;
    for (const int value : row)
        count += value >= grey - 1 && value <= grey + 1 ? 1 : 0;
    return count;
}

} // namespace

using ViewCommandsWindow = ProgramTest;

TEST_F(ViewCommandsWindow, EditMenuAndThePaneColourOnTheScreen)
{
    const std::string score = PathOf("Nocturne.vov");
    ASSERT_TRUE(WriteTestScore(score, 1));
    const VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    UseDisplay(display);
    const auto running = Run({score});
    ASSERT_TRUE(running->WaitForLine("first-paint Nocturne.vov", kProgramStartTimeout));
    const std::string main = WaitForMainWindow();
    ASSERT_FALSE(main.empty());

    ASSERT_TRUE(Focus(main));
    ASSERT_TRUE(KeyOpeningAWindow("alt+e")) << "no menu after alt+e";
    Screenshot("edit_menu_clipboard.png");
    ASSERT_TRUE(KeyClosingAWindow("Escape")) << "Escape left the Edit menu open";

    // Options ends with Define Colors, Midi Devices and Instrument Settings:
    // three steps up from the top, then into Background and down to its
    // second item.
    ASSERT_TRUE(Focus(main));
    ASSERT_TRUE(KeyOpeningAWindow("alt+o")) << "no menu after alt+o";
    Shell("xdotool key Up Up Up Right Right Down Return");
    const std::string chooser = WaitForWindow("^Select Color$");
    ASSERT_FALSE(chooser.empty()) << "no colour chooser";
    ASSERT_TRUE(Focus(chooser));
    Screenshot("define_colour.png");
    Shell("xdotool key alt+h ctrl+a");
    Shell(std::string("xdotool type --delay 20 '") + kPaleGreen + "'");
    ASSERT_TRUE(KeyClosingAWindow("Return")) << "Return left the colour chooser open";

    // The page is painted in the colour: a long run of it across the page.
    constexpr int kProbeY = 400, kMinRun = 200;
    std::vector<int> row;
    const std::string shot = ScreenshotShowing("pane_colour.png", [&](const std::string& taken) {
        row = ImageGreys(taken, 0, kProbeY, VirtualDisplay::kWidth, 1);
        return countGrey(row, kPaleGreenGrey) >= kMinRun;
    });
    EXPECT_GE(countGrey(row, kPaleGreenGrey), kMinRun) << "the page in the colour chosen: " << shot;

    // Define Colors' third item, after Background and Part Color.
    ASSERT_TRUE(Focus(main));
    ASSERT_TRUE(KeyOpeningAWindow("alt+o")) << "no menu after alt+o";
    Shell("xdotool key Up Up Up Right Down Down Return");
    const std::string voices = WaitForWindow("^Define Voice Colors$");
    ASSERT_FALSE(voices.empty()) << "no Define Voice Colors";
    ASSERT_TRUE(Focus(voices));
    Screenshot("define_voice_colours.png");
    ASSERT_TRUE(KeyClosingAWindow("Escape")) << "Escape left Define Voice Colors open";

    ASSERT_TRUE(Focus(main));
    ASSERT_TRUE(KeyOpeningAWindow("alt+v")) << "no menu after alt+v";
    Shell("xdotool key a");
    const std::string associate = WaitForWindow("^Associate Image Files$");
    ASSERT_FALSE(associate.empty()) << "no Associate Image Files";
    ASSERT_TRUE(Focus(associate));
    Screenshot("associate_images.png");
    ASSERT_TRUE(KeyClosingAWindow("Escape")) << "Escape left Associate Image Files open";
    Quit(*running);
}
