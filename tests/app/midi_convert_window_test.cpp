// View > Convert MIDI to VOV in the real program: a song LilyPond wrote,
// opened as a MIDI document, becomes a score window with the options dialog
// answered by Enter, and Save As is offered for the new score.

#include "program_window.h"

#include <fstream>
#include <gtest/gtest.h>
#include <string>

using MidiConvertWindow = ProgramTest;

TEST_F(MidiConvertWindow, ConvertMidiToVovMakesAScoreAndOffersSaveAs)
{
    // A G major song in 3/4 with a beamed pair of eighths, written by
    // LilyPond.
    std::ofstream(PathOf("song.ly"))
        << "\\version \"2.24.0\"\n"
           "\\score { \\new Staff \\relative c'' { \\key g \\major \\time 3/4\n"
           "  g4 a8 b8 c4 | d2. | fis,4 e4 d4 | g2. } \\midi { } }\n";
    Shell("cd " + PathOf("") + " && lilypond -s song.ly && mv song.midi song.mid");
    const std::string song = PathOf("song.mid");
    ASSERT_FALSE(Shell("test -s " + song + " && echo made").empty()) << "LilyPond wrote no song";

    const VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    UseDisplay(display);
    const auto running = Run({song});
    const std::string main = WaitForMainWindow();
    ASSERT_FALSE(main.empty());
    ASSERT_TRUE(Focus(main));
    ASSERT_TRUE(KeyOpeningAWindow("alt+v")) << "no menu after alt+v";
    Shell("xdotool key v");
    const std::string options = WaitForWindow("^MIDI To VOV$");
    ASSERT_FALSE(options.empty()) << "Convert MIDI to VOV showed no options";
    Screenshot("midi_to_vov_options.png");
    ASSERT_TRUE(Focus(options));
    Shell("xdotool key Return");

    const std::string saveAs = WaitForWindow("^Save As$");
    ASSERT_FALSE(saveAs.empty()) << "the new score offered no Save As";
    EXPECT_FALSE(WaitForWindow("\\[song\\.vov]$").empty()) << "no score window for the song";
    Screenshot("midi_to_vov_score.png");
    // The new score is unsaved: the program is ended without its question.
    running->Signal(SIGKILL);
    running->WaitForExit(kProgramExitTimeout);
}

// A song without notes: the program says there is nothing to convert, and
// the song stays open, unmodified, with no score made.
TEST_F(MidiConvertWindow, ASongWithoutNotesIsNothingToConvert)
{
    const std::string song = PathOf("silence.mid");
    Shell("/usr/bin/python3 -c \"import mido; m = mido.MidiFile(); t = mido.MidiTrack(); "
          "t.append(mido.MetaMessage('set_tempo', tempo=500000)); m.tracks.append(t); "
          "m.save('" +
          song + "')\"");
    const std::string before = Shell("md5sum < " + song);
    ASSERT_FALSE(Shell("test -s " + song + " && echo made").empty()) << "mido wrote no song";

    const VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    UseDisplay(display);
    const auto running = Run({song});
    const std::string main = WaitForMainWindow();
    ASSERT_FALSE(main.empty());
    ASSERT_TRUE(Focus(main));
    ASSERT_TRUE(KeyOpeningAWindow("alt+v")) << "no menu after alt+v";
    Shell("xdotool key v");
    const std::string message = WaitForWindow("^ERROR$");
    ASSERT_FALSE(message.empty()) << "no message about the empty song";
    Screenshot("midi_to_vov_nothing.png");
    ASSERT_TRUE(Focus(message));
    ASSERT_TRUE(KeyClosingAWindow("Return"));
    EXPECT_FALSE(WaitForWindow("\\[silence\\.mid]$").empty()) << "the song was closed";
    EXPECT_TRUE(Shell("xdotool search --onlyvisible --name '\\.vov]$' 2>/dev/null").empty())
        << "a score was made";
    EXPECT_EQ(Shell("md5sum < " + song), before) << "the song's file changed";
    Quit(*running);
}
