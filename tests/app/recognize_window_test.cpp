// File > Recognize chosen from the program's menu with the keyboard, as a
// user does, on an X display of the test's own.

#include "program_window.h"

#include <gtest/gtest.h>
#include <string>

// Alt+F opens the File menu and R its Recognize item (the one item whose
// mnemonic is R): Begin Recognition comes up, and
// Cancel leaves the program to end cleanly.
TEST_F(ProgramTest, FileRecognizeOpensBeginRecognition)
{
    const VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    UseDisplay(display);
    const auto running = Run({});
    const std::string main = WaitForWindow("^Orvanta");
    ASSERT_FALSE(main.empty());
    Shell("xdotool windowfocus --sync " + main + " key alt+f r");
    const std::string dialog = WaitForWindow("^Begin Recognition$");
    ASSERT_FALSE(dialog.empty()) << "File > Recognize did not open Begin Recognition";
    Screenshot("begin_recognition.png");
    Shell("xdotool windowfocus --sync " + dialog + " key Escape");
    Quit(*running);
}
