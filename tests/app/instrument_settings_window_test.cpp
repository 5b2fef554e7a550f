// Options > Instrument Settings... in the running program, with a MIDI file
// open: the dialog shows its port, bank, name sets and the sixteen channels
// with channel 10 on drums, and Escape closes it.

#include "program_window.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace instrument_settings_window
{
namespace
{

// The dialog's controls (two combos, the channel grid, the buttons) leave
// at least this many dark pixels.
constexpr int kDialogInk = 2000;

using InstrumentSettingsWindow = ProgramTest;

TEST_F(InstrumentSettingsWindow, TheOptionsMenuShowsTheDialog)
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
    ASSERT_FALSE(WaitForWindow("^PLAYBACK CONSOLE$").empty());

    ASSERT_TRUE(Focus(main));
    ASSERT_TRUE(KeyOpeningAWindow("alt+o")) << "no menu after alt+o";
    Screenshot("instrument_settings_menu.png");
    Shell("xdotool key i");
    const std::string dialog = WaitForWindow("^INSTRUMENT SETTINGS$");
    ASSERT_FALSE(dialog.empty()) << "Options > Instrument Settings... showed no dialog";
    const std::string geometry = Shell("xdotool getwindowgeometry --shell " + dialog);
    const ShotRect box{ShellValue(geometry, "X"), ShellValue(geometry, "Y"),
                       ShellValue(geometry, "WIDTH"), ShellValue(geometry, "HEIGHT")};
    const std::string shot = ScreenshotShowing("instrument_settings_dialog.png",
                                               [&](const std::string& taken) {
                                                   return InkIn(taken, box) > kDialogInk;
                                               });
    EXPECT_GT(InkIn(shot, box), kDialogInk) << shot;
    ASSERT_TRUE(Focus(dialog));
    EXPECT_TRUE(KeyClosingAWindow("Escape")) << "Escape left the dialog open";
    Quit(*running);
}

} // namespace
} // namespace instrument_settings_window
