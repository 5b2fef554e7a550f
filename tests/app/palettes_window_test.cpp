// The palettes in the real program on an X display of the test's own: with
// fresh settings Notes, Rests and Barlines & Repeats open at their default
// places; a palette moved by the user is back at its new place after a
// restart; the palettes of words show buttons as wide as their words.

#include "palettes/tool_button_icon.h"
#include "program_window.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace
{

using PalettesWindow = ProgramTest;

struct Place {
    int x;
    int y;
};

Place placeOf(const std::string& id, const std::function<std::string(const std::string&)>& shell)
{
    const std::string geometry = shell("xdotool getwindowgeometry --shell " + id);
    return {ShellValue(geometry, "X"), ShellValue(geometry, "Y")};
}

TEST_F(PalettesWindow, OpenAtTheirDefaultPlacesAndKeepAMovedOneAcrossARestart)
{
    const VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    UseDisplay(display);
    const std::string score = Score("Palettes.vov");
    const auto shell = [this](const std::string& command) { return Shell(command); };

    auto running = Run({score});
    struct Expected {
        const char* szName;
        Place place;
    };
    const Expected opened[] = {
        {"^Notes$", {0, 0}}, {"^Rests$", {0, 316}}, {"^Barlines & Repeats$", {0, 478}}};
    for (const Expected& palette : opened) {
        SCOPED_TRACE(palette.szName);
        const std::string id = WaitForWindow(palette.szName);
        ASSERT_FALSE(id.empty());
        const Place place = placeOf(id, shell);
        EXPECT_EQ(place.x, palette.place.x);
        EXPECT_EQ(place.y, palette.place.y);
    }
    EXPECT_TRUE(Shell("xdotool search --onlyvisible --name '^Clefs$'").empty());
    Screenshot("palettes_default.png");

    const std::string rests = WaitForWindow("^Rests$");
    Shell("xdotool windowmove --sync " + rests + " 400 200");
    ASSERT_EQ(placeOf(rests, shell).x, 400) << "the display did not move the palette";
    // The program learns of the move from an event of its display, and the
    // end of the session comes another way: the File menu opened and closed
    // by keys, which reach the program after that event, shows it has
    // taken the move before it is asked to end.
    ASSERT_TRUE(Focus(WaitForMainWindow()));
    ASSERT_TRUE(KeyOpeningAWindow("alt+f")) << "no menu after alt+f";
    ASSERT_TRUE(KeyClosingAWindow("Escape")) << "Escape left the File menu open";
    Quit(*running);

    running = Run({score});
    const std::string moved = WaitForWindow("^Rests$");
    ASSERT_FALSE(moved.empty());
    const Place place = placeOf(moved, shell);
    EXPECT_EQ(place.x, 400);
    EXPECT_EQ(place.y, 200);
    Screenshot("palettes_moved.png");
    Quit(*running);
}

// View > Palettes > Show All: the Tempo and Dynamics palettes, whose tools
// are words, have buttons wider than the square of the palettes of music
// signs, so that their words can be read whole (screenshot
// palettes_words.png).
TEST_F(PalettesWindow, ThePalettesOfWordsAreWiderThanASquareButton)
{
    const VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    UseDisplay(display);
    const auto running = Run({Score("Words.vov")});
    ASSERT_TRUE(running->WaitForLine("first-paint Words.vov", kProgramStartTimeout));
    const std::string main = WaitForMainWindow();
    ASSERT_FALSE(main.empty());
    ASSERT_TRUE(Focus(main));
    ASSERT_TRUE(KeyOpeningAWindow("alt+v")) << "no menu after alt+v";
    ASSERT_TRUE(KeyOpeningAWindow("l")) << "no Palettes menu after l";
    Shell("xdotool key w");
    // A palette's frame and one square button.
    constexpr int kPaletteBorder = 2;
    constexpr int kSquarePalette = kToolButtonSize + 2 * kPaletteBorder;
    for (const char* name : {"^Tempo$", "^Dynamics$"}) {
        SCOPED_TRACE(name);
        const std::string id = WaitForWindow(name);
        ASSERT_FALSE(id.empty()) << "Show All did not open the palette";
        const std::string geometry = Shell("xdotool getwindowgeometry --shell " + id);
        EXPECT_GT(ShellValue(geometry, "WIDTH"), kSquarePalette) << geometry;
    }
    Screenshot("palettes_words.png");
    Quit(*running);
}

} // namespace
