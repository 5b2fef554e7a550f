// Guitar chord symbols in the running program: a score holding them shows
// their labels and fretboards above its staves, and Edit > Guitar Chord
// Library, chosen from the menu by keys, opens the Guitar Chord dialog over
// it. Its "g" is shared with System Manager's, which a score without
// staves selected leaves disabled, and Qt's menu then stays on the disabled
// item: the test walks up to it instead.

#include "program_window.h"
#include "score_files.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using ChordSymbolsWindow = ProgramTest;

TEST_F(ChordSymbolsWindow, ChordSymbolsAreDrawnAndTheLibraryCommandOpensItsDialog)
{
    const VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    UseDisplay(display);
    const std::string score = PathOf("chords.vov");
    ASSERT_TRUE(WriteChordSymbolScore(score));
    const auto running = Run({score});
    ASSERT_TRUE(running->WaitForLine("first-paint chords.vov", kProgramStartTimeout))
        << "the score window did not paint";
    const std::string main = WaitForMainWindow();
    ASSERT_TRUE(Focus(main));
    // The page opens at 25 % with its top-left corner at (90, 68); the
    // first staff's top line lies 700 units down, and its chord symbols
    // reach 200 units above it: the band between holds their ink, which the
    // screenshot waits for.
    const auto inkedBand = [](const std::string& shot) {
        const std::vector<int> band = ImageGreys(shot, 100, 150, 600, 85);
        return std::count_if(band.begin(), band.end(), [](int grey) { return grey < 224; });
    };
    const std::string shot = ScreenshotShowing(
        "chord_symbols.png", [&](const std::string& taken) { return inkedBand(taken) > 200; });
    const auto inked = inkedBand(shot);
    EXPECT_GT(inked, 200) << "no chord symbols above the staff: " << shot;

    ASSERT_TRUE(KeyOpeningAWindow("alt+e")) << "no menu after alt+e";
    // The item is the menu's last: Up from the top reaches it.
    Shell("xdotool key Up");
    ASSERT_TRUE(KeyOpeningAWindow("Return")) << "Return in the Edit menu opened nothing";
    const std::string dialog = WaitForWindow("^Guitar Chord$");
    ASSERT_FALSE(dialog.empty()) << "Edit > Guitar Chord Library showed no Guitar Chord dialog";
    Screenshot("guitar_chord_dialog.png");
    ASSERT_TRUE(Focus(dialog));
    ASSERT_TRUE(KeyClosingAWindow("Escape")) << "Escape left the Guitar Chord dialog open";
    Quit(*running);
}
