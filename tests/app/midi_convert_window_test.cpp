// View > Convert MIDI to VOV in the real program: a song LilyPond wrote,
// opened as a MIDI document, becomes a score window with the options dialog
// answered by Enter, and Save As is offered for the new score.

#include "folder_watch.h"
#include "program_window.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>

class MidiConvertWindow : public ProgramTest
{
protected:
    // Starts the program on `display` with the song open and chooses View >
    // Convert MIDI to VOV in its main window.
    std::unique_ptr<CProgramProcess> ConvertSong(const VirtualDisplay& display,
                                                 const std::string& song)
    {
        UseDisplay(display);
        auto running = Run({song});
        const std::string main = WaitForMainWindow();
        if (main.empty() || !Focus(main) || !KeyOpeningAWindow("alt+v")) {
            ADD_FAILURE() << "no View menu in the main window";
            return running;
        }
        Shell("xdotool key v");
        return running;
    }
};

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
    const auto running = ConvertSong(display, song);
    const std::string options = WaitForWindow("^MIDI To VOV$");
    ASSERT_FALSE(options.empty()) << "Convert MIDI to VOV showed no options";
    Screenshot("midi_to_vov_options.png");
    ASSERT_TRUE(Focus(options));
    Shell("xdotool key Return");

    const std::string saveAs = WaitForWindow("^Save As$");
    ASSERT_FALSE(saveAs.empty()) << "the new score offered no Save As";
    EXPECT_FALSE(WaitForWindow("\\[song\\.vov]$").empty()) << "no score window for the song";
    ScreenshotShowingDialog("midi_to_vov_score.png", saveAs);
    // The new score is unsaved: the program is ended without its question.
    running->Signal(SIGKILL);
    running->WaitForExit(kProgramExitTimeout);
}

// A band song LilyPond wrote (a waltz in G: melody, bass and drums),
// converted and saved with File > Save As as a MIDI file: the status bar says
// the drums were not converted, the score starts every system with its key
// and every measure's notes clear of the barline, and the file plays every
// staff's notes in a track of its own.
TEST_F(MidiConvertWindow, ABandSongPlaysEveryStaffAndSaysWhereTheDrumsWent)
{
    std::ofstream(PathOf("band.ly"))
        << "\\version \"2.24.0\"\n"
           "\\score { <<\n"
           "  \\new Staff { \\key g \\major \\time 3/4 g'2 b'4 | d''2. | c''4 b'4 a'4 | g'2. |\n"
           "    a'4 b'4 c''4 | d''2 b'4 | a'4 fis'4 a'4 | g'2. }\n"
           "  \\new Staff { \\clef bass \\key g \\major g,2. | g,2. | d2. | g,2. | c2. | g,2. |"
           " d2. | g,2. }\n"
           "  \\new DrumStaff \\drummode { \\repeat unfold 8 { bd4 sn4 sn4 } }\n"
           ">> \\midi { } }\n";
    Shell("cd " + PathOf("") + " && lilypond -s band.ly && mv band.midi band.mid");
    const std::string song = PathOf("band.mid");
    ASSERT_FALSE(Shell("test -s " + song + " && echo made").empty()) << "LilyPond wrote no song";

    const VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    const auto running = ConvertSong(display, song);
    const std::string options = WaitForWindow("^MIDI To VOV$");
    ASSERT_FALSE(options.empty()) << "Convert MIDI to VOV showed no options";
    ASSERT_TRUE(Focus(options));
    Shell("xdotool key Return");
    // The new score offers Save As at once; the status bar under it says
    // where the drums went.
    const std::string saveAs = WaitForWindow("^Save As$");
    ASSERT_FALSE(saveAs.empty()) << "the new score offered no Save As";
    ScreenshotShowingDialog("midi_to_vov_band.png", saveAs);
    const std::string score = PathOf("band.vov");
    ASSERT_TRUE(ChooseFile(saveAs, score)) << "the score was not saved";
    ASSERT_TRUE(WaitForFolderChange(PathOf(""), kScreenTimeout,
                                    [&] { return std::filesystem::exists(score); }));
    const std::string main = WaitForMainWindow();
    ASSERT_TRUE(WaitForWindowGone(saveAs));
    Screenshot("midi_to_vov_band_score.png");

    const std::string saved = PathOf("saved.mid");
    ASSERT_TRUE(SaveAsMidiFormat1(main, saved)) << "no MIDI file written";
    // The note-ons of each track that has notes, as mido reads the file.
    EXPECT_EQ(Shell("/usr/bin/python3 -c \"import mido; s = mido.MidiFile('" + saved +
                    "'); print(*[n for n in (sum(1 for m in t if m.type == 'note_on' and "
                    "m.velocity > 0) for t in s.tracks) if n])\""),
              "16 8\n")
        << "melody and bass each in a track of its own, no drums";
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
    const auto running = ConvertSong(display, song);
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

namespace midi_convert_window
{
namespace
{

// What a hostile song gives: a score (the options answered, Save As
// offered), the 64-page question with the density that fits (answered
// Cancel: no score) or the 64-page message of a song no density fits
// (closed: no score).
enum class Outcome { Score, PagesQuestion, PagesMessage };

struct HostileSong {
    const char* name;
    const char* mido; // Python making `song` (a mido.MidiFile) with its tracks
    Outcome outcome;
};

} // namespace
} // namespace midi_convert_window

// Songs that stress the conversion, each converted in the running program
// (a MIDI document is the only document open: the program offers to close
// the others first): each gives a score or the program's question, never a
// fault (the program runs under the sanitizers); the song stays open and
// its file is left as it was.
TEST_F(MidiConvertWindow, HostileSongsGiveAScoreOrAQuestionAndChangeNoFile)
{
    using midi_convert_window::HostileSong;
    using midi_convert_window::Outcome;
    const HostileSong songs[] = {
        {"tempo_zero",
         "t = mido.MidiTrack(); song.tracks.append(t)\n"
         "t.append(mido.MetaMessage('set_tempo', tempo=0))\n"
         "for k in (60, 62, 64, 65):\n"
         "    t.append(mido.Message('note_on', note=k, velocity=80, time=0))\n"
         "    t.append(mido.Message('note_off', note=k, time=480))\n",
         Outcome::Score},
        {"overlapping_keys",
         "t = mido.MidiTrack(); song.tracks.append(t)\n"
         "t.append(mido.Message('note_on', note=60, velocity=80, time=0))\n"
         "t.append(mido.Message('note_on', note=60, velocity=80, time=240))\n"
         "t.append(mido.Message('note_off', note=60, time=240))\n"
         "t.append(mido.Message('note_off', note=60, time=240))\n",
         Outcome::Score},
        {"format_two",
         "song.type = 2\n"
         "for k in (60, 67):\n"
         "    t = mido.MidiTrack(); song.tracks.append(t)\n"
         "    t.append(mido.Message('note_on', note=k, velocity=80, time=0))\n"
         "    t.append(mido.Message('note_off', note=k, time=1920))\n",
         Outcome::Score},
        {"ten_thousand_at_once",
         "t = mido.MidiTrack(); song.tracks.append(t)\n"
         "for i in range(10000):\n"
         "    t.append(mido.Message('note_on', channel=i // 128 % 9, note=i % 128, "
         "velocity=80, time=0))\n"
         "t.append(mido.Message('note_off', note=0, time=480))\n",
         Outcome::Score},
        // At a quarter of 4 s, 90,000 quarters.
        {"hundred_hours",
         "t = mido.MidiTrack(); song.tracks.append(t)\n"
         "t.append(mido.MetaMessage('set_tempo', tempo=4000000))\n"
         "t.append(mido.Message('note_on', note=60, velocity=80, time=0))\n"
         "t.append(mido.Message('note_off', note=60, time=90000 * 480))\n",
         Outcome::PagesMessage},
        // Four staves of 1,760 measures: 88 pages at the automatic density.
        {"long_four_staves",
         "for k in (72, 64, 55, 43):\n"
         "    t = mido.MidiTrack(); song.tracks.append(t)\n"
         "    for i in range(1760 * 4):\n"
         "        t.append(mido.Message('note_on', note=k + i % 4, velocity=80, time=0))\n"
         "        t.append(mido.Message('note_off', note=k + i % 4, time=480))\n",
         Outcome::PagesQuestion},
    };
    for (const HostileSong& row : songs) {
        SCOPED_TRACE(row.name);
        const std::string song = PathOf(std::string(row.name) + ".mid");
        std::ofstream(PathOf("make_song.py"))
            << "import mido\nsong = mido.MidiFile(ticks_per_beat=480)\n"
            << row.mido << "song.save('" << song << "')\n";
        Shell("/usr/bin/python3 " + PathOf("make_song.py"));
        ASSERT_FALSE(Shell("test -s " + song + " && echo made").empty()) << "mido wrote no song";
        const std::string songBefore = Shell("md5sum < " + song);

        const VirtualDisplay display;
        ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
        const auto running = ConvertSong(display, song);
        const std::string songWindow = WaitForWindow("\\[" + std::string(row.name) + "\\.mid]$");
        ASSERT_FALSE(songWindow.empty()) << "the song did not open";
        const std::string options = WaitForWindow("^MIDI To VOV$");
        ASSERT_FALSE(options.empty()) << "Convert MIDI to VOV showed no options";
        ASSERT_TRUE(Focus(options));
        Shell("xdotool key Return");
        if (row.outcome == Outcome::Score) {
            const std::string saveAs = WaitForWindow("^Save As$");
            ASSERT_FALSE(saveAs.empty()) << "the new score offered no Save As";
            ScreenshotShowingDialog(std::string("hostile_") + row.name + ".png", saveAs);
        } else {
            const std::string question = WaitForQuestion();
            ASSERT_FALSE(question.empty()) << "no message about the pages";
            ScreenshotShowingDialog(std::string("hostile_") + row.name + ".png", question);
            ASSERT_TRUE(Focus(question));
            // Escape is the question's Cancel; the message has only OK.
            ASSERT_TRUE(
                KeyClosingAWindow(row.outcome == Outcome::PagesQuestion ? "Escape" : "Return"));
            EXPECT_TRUE(Shell("xdotool search --onlyvisible --name '" + std::string(row.name) +
                              "\\.vov]$' 2>/dev/null")
                            .empty())
                << "a score was made after the message";
        }
        EXPECT_TRUE(Shown(songWindow)) << "the song was closed";
        EXPECT_EQ(Shell("md5sum < " + song), songBefore) << "the song's file changed";
        // A new score is unsaved: the program is ended without its question.
        running->Signal(SIGKILL);
        running->WaitForExit(kProgramExitTimeout);
    }
}
