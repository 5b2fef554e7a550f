// The score document's commands in the running program: Edit > Tempo and
// Edit > Unify Signatures chosen from the menu with the keyboard show their
// dialogs over the score, and Cancel leaves the score unchanged, so that
// the program quits without asking to save.

#include "program_window.h"

#include <gtest/gtest.h>
#include <string>

using ScoreCommandsWindow = ProgramTest;

TEST_F(ScoreCommandsWindow, EditTempoShowsTheTempoDialogAndCancelChangesNothing)
{
    const VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    UseDisplay(display);
    const auto running = Run({Score("tempo.vov")});
    ASSERT_TRUE(running->WaitForLine("first-paint tempo.vov", kProgramStartTimeout))
        << "the score window did not paint";
    ASSERT_TRUE(Focus(WaitForMainWindow()));
    ASSERT_TRUE(KeyOpeningAWindow("alt+e")) << "no menu after alt+e";
    Screenshot("edit_menu.png");
    // "T&empo...": the menu's "t" is Cut's.
    Shell("xdotool key e");
    const std::string dialog = WaitForWindow("^Tempo$");
    ASSERT_FALSE(dialog.empty()) << "Edit > Tempo showed no Tempo dialog";
    Screenshot("edit_tempo.png");
    const std::string geometry = Shell("xdotool getwindowgeometry --shell " + dialog);
    EXPECT_GT(ShellValue(geometry, "WIDTH"), 100);
    ASSERT_TRUE(Focus(dialog));
    ASSERT_TRUE(KeyClosingAWindow("Escape")) << "Escape left the dialog open";
    Quit(*running);
}

// Edit > Unify Signatures ("U&nify Signatures") shows the Unify Score
// dialog with its three choices; Escape closes it and changes nothing.
TEST_F(ScoreCommandsWindow, EditUnifySignaturesShowsTheUnifyScoreDialog)
{
    const VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    UseDisplay(display);
    const auto running = Run({Score("unify.vov")});
    ASSERT_TRUE(running->WaitForLine("first-paint unify.vov", kProgramStartTimeout))
        << "the score window did not paint";
    ASSERT_TRUE(Focus(WaitForMainWindow()));
    ASSERT_TRUE(KeyOpeningAWindow("alt+e")) << "no menu after alt+e";
    Shell("xdotool key n");
    const std::string dialog = WaitForWindow("^Unify Score$");
    ASSERT_FALSE(dialog.empty()) << "Edit > Unify Signatures showed no Unify Score dialog";
    Screenshot("edit_unify_signatures.png");
    const std::string geometry = Shell("xdotool getwindowgeometry --shell " + dialog);
    EXPECT_GT(ShellValue(geometry, "HEIGHT"), 100);
    ASSERT_TRUE(Focus(dialog));
    ASSERT_TRUE(KeyClosingAWindow("Escape")) << "Escape left the dialog open";
    Quit(*running);
}
