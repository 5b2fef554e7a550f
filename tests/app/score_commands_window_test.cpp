// The score document's commands in the running program: Edit > Tempo and
// Edit > Unify Signatures chosen from the menu with the keyboard show their
// dialogs over the score, and Cancel leaves the score unchanged, so that
// the program quits without asking to save. One start of the program shows
// both dialogs, one after the other.

#include "program_window.h"

#include <gtest/gtest.h>
#include <string>

using ScoreCommandsWindow = ProgramTest;

// Edit > Tempo ("T&empo...") shows the Tempo dialog; Edit > Unify
// Signatures ("U&nify Signatures") the Unify Score dialog with its three
// choices. Escape closes each and changes nothing.
TEST_F(ScoreCommandsWindow, EditTempoAndUnifySignaturesShowTheirDialogsAndCancelChangesNothing)
{
    const VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    UseDisplay(display);
    const auto running = Run({Score("tempo.vov")});
    ASSERT_TRUE(running->WaitForLine("first-paint tempo.vov", kProgramStartTimeout))
        << "the score window did not paint";
    const std::string main = WaitForMainWindow();
    ASSERT_TRUE(Focus(main));
    ASSERT_TRUE(KeyOpeningAWindow("alt+e")) << "no menu after alt+e";
    Screenshot("edit_menu.png");
    // The menu's "t" is Cut's.
    Shell("xdotool key e");
    const std::string tempo = WaitForWindow("^Tempo$");
    ASSERT_FALSE(tempo.empty()) << "Edit > Tempo showed no Tempo dialog";
    Screenshot("edit_tempo.png");
    EXPECT_GT(ShellValue(Shell("xdotool getwindowgeometry --shell " + tempo), "WIDTH"), 100);
    ASSERT_TRUE(Focus(tempo));
    ASSERT_TRUE(KeyClosingAWindow("Escape")) << "Escape left the Tempo dialog open";

    ASSERT_TRUE(Focus(main));
    ASSERT_TRUE(KeyOpeningAWindow("alt+e")) << "no menu after alt+e";
    Shell("xdotool key n");
    const std::string unify = WaitForWindow("^Unify Score$");
    ASSERT_FALSE(unify.empty()) << "Edit > Unify Signatures showed no Unify Score dialog";
    Screenshot("edit_unify_signatures.png");
    EXPECT_GT(ShellValue(Shell("xdotool getwindowgeometry --shell " + unify), "HEIGHT"), 100);
    ASSERT_TRUE(Focus(unify));
    ASSERT_TRUE(KeyClosingAWindow("Escape")) << "Escape left the Unify Score dialog open";
    Quit(*running);
}
