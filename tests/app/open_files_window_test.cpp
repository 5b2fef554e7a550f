// Files opened through File > Open in the real program on a display of the
// test's own: a file named as a MIDI file that holds no song is refused
// before anything is closed for it.

#include "program_window.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>

using OpenFilesWindow = ProgramTest;

// Opening a MIDI file closes every other document first (a MIDI document
// is the only one open): a file that is no song is refused at once, over
// the program's window, and the score open stays open.
TEST_F(OpenFilesWindow, AFileThatIsNoSongIsRefusedBeforeAnythingCloses)
{
    const VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    UseDisplay(display);
    const std::string score = Score("Kept.vov");
    const std::string notASong = PathOf("Notes.mid");
    std::ofstream(notASong) << "These are notes about a song, not a song.\n";

    const auto running = Run({score});
    ASSERT_TRUE(running->WaitForLine("first-paint Kept.vov", kProgramStartTimeout));
    const std::string main = WaitForMainWindow();
    ASSERT_TRUE(Focus(main));
    Shell("xdotool key ctrl+o");
    const std::string chooser = WaitForWindow("^Open$");
    ASSERT_FALSE(chooser.empty()) << "File > Open opened no file chooser";
    ASSERT_TRUE(ChooseFile(chooser, notASong)) << "the file chooser stayed";

    const std::string refusal = WaitForQuestion();
    ASSERT_FALSE(refusal.empty()) << "the file was not refused";
    Screenshot("open_not_a_song.png");
    ASSERT_TRUE(Focus(refusal));
    Shell("xdotool key Return");
    // The score's window is still the active one: nothing asked to close it.
    EXPECT_FALSE(WaitForWindow("\\[Kept\\.vov]$").empty()) << "the score was closed";
    Screenshot("open_not_a_song_after.png");
    Quit(*running);
}
