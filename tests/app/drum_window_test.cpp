// The drum commands in the running program: Options > Automatic Drum
// Track... shows the styles of the user's style folder, a style inserted
// from the first measure and OK give the score a drum track; Playback >
// Drum Set... shows the drum map, "&Default" and "&OK" close it; Save As a
// MIDI file of format 1 writes the track "Drums", as mido reads it.

#include "folder_watch.h"
#include "program_window.h"
#include "quarter_note_score.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace
{

constexpr int kMeasures = 4;
constexpr int kNoteStep = 150;
// Dark pixels the Drum Set's 25 connection lines add: each is 20 pixels
// wide or more.
constexpr int kConnectionInk = 300;

} // namespace

using DrumWindow = ProgramTest;

TEST_F(DrumWindow, TheMenusGiveTheScoreADrumTrackThatSavesAsMidi)
{
    const std::string styles = PathOf("XDG_DATA_HOME") + "/Tervala/Style";
    ASSERT_EQ(std::system(
                  (std::string(ORVANTA_PYTHON) + " '" + ORVANTA_DRUM_STYLES + "' '" + styles + "'")
                      .c_str()),
              0);
    const std::string score = WriteQuarterNoteScore(PathOf("Drums.vov"), kMeasures, kNoteStep);

    const VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    UseDisplay(display);
    const auto running = Run({score});
    ASSERT_TRUE(running->WaitForLine("first-paint Drums.vov", kProgramStartTimeout));
    const std::string main = WaitForMainWindow();
    ASSERT_FALSE(main.empty());

    // Options > Automatic Drum Track...
    ASSERT_TRUE(Focus(main));
    ASSERT_TRUE(KeyOpeningAWindow("alt+o")) << "no menu after alt+o";
    Shell("xdotool key r");
    const std::string track = WaitForWindow("^Automatic Drum Track$");
    ASSERT_FALSE(track.empty()) << "Options > Automatic Drum Track... showed no dialog";
    ASSERT_TRUE(Focus(track));
    // The style list has the keyboard: typing a name selects its row; two
    // tabs on is Insert, from measure 1.
    Shell("xdotool type --delay 50 'Beat Four'");
    Shell("xdotool key Tab");
    Shell("xdotool key Tab");
    Shell("xdotool key space");
    const std::string trackShot = Screenshot("drum_track_dialog.png");
    EXPECT_GT(InkIn(trackShot, ShotRect{0, 0, VirtualDisplay::kWidth, VirtualDisplay::kHeight}),
              1000);
    ASSERT_TRUE(KeyClosingAWindow("alt+o")) << "OK left the dialog open";

    // Playback > Drum Set...
    ASSERT_TRUE(Focus(main));
    ASSERT_TRUE(KeyOpeningAWindow("alt+p")) << "no menu after alt+p";
    Shell("xdotool key u");
    const std::string set = WaitForWindow("^Drum Set$");
    ASSERT_FALSE(set.empty()) << "Playback > Drum Set... showed no dialog";
    ASSERT_TRUE(Focus(set));
    EXPECT_GE(ShellValue(Shell("xdotool getwindowgeometry --shell " + set), "WIDTH"), 460);
    EXPECT_GE(ShellValue(Shell("xdotool getwindowgeometry --shell " + set), "HEIGHT"), 400);
    // A fresh start holds the default drum set: the dialog opens with a line
    // from every staff position to its label, so "&Default" changes nothing.
    const std::string geometry = Shell("xdotool getwindowgeometry --shell " + set);
    const ShotRect dialogRect{ShellValue(geometry, "X"), ShellValue(geometry, "Y"),
                              ShellValue(geometry, "WIDTH"), ShellValue(geometry, "HEIGHT")};
    const int opened = InkIn(Screenshot("drum_set_opened.png"), dialogRect);
    Shell("xdotool key alt+d");
    const std::string setShot = Screenshot("drum_set_dialog.png");
    EXPECT_NEAR(InkIn(setShot, dialogRect), opened, kConnectionInk / 2) << setShot;
    ASSERT_TRUE(KeyClosingAWindow("alt+o")) << "OK left the Drum Set open";

    // File > Save As as "MIDI Format 1".
    const std::string saved = PathOf("Drums.mid");
    ASSERT_TRUE(SaveAsMidiFormat1(main, saved))
        << "no MIDI file written: " << Shell("ls -la " + PathOf(""));
    const std::string read =
        Shell(std::string(ORVANTA_PYTHON) + " " + ORVANTA_READ_DRUMS + " '" + saved + "'");
    EXPECT_NE(read.find("track Drums\npan 9 64 0\nnote 9 36 100 0 48\n"), std::string::npos)
        << read;
    // Ctrl+S keeps the patterns in the score file, and the program ends
    // without a question.
    ASSERT_TRUE(Focus(main));
    Shell("xdotool key ctrl+s");
    EXPECT_TRUE(WaitForFolderChange(m_Folder.path().toStdString(), kScreenTimeout, [&] {
        CEMFDoc doc;
        return doc.OnOpenDocument(score) && doc.m_DrumTrack.CountNamed() == 1;
    })) << "the score was not saved with its drum pattern";
    Quit(*running);
}
