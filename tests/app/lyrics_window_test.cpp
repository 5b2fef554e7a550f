// Playing and typing lyrics in the real program on an X display of the
// test's own: Space plays the score and the sounding stems show magenta,
// Playback > Stop leaves none; then the Lyric tool from the Text and Tools
// palette, a click on the first chord, "hel-lo world" and Escape put three
// syllables under the first three chords, which Ctrl+S saves.
// Screenshots lyrics_playing.png, lyrics_stopped.png, lyrics_palette.png
// and lyrics_typed.png show each step.

#include "dialogs/new_doc_dialog.h"
#include "editops/note_insertion.h"
#include "palettes/tool_button_icon.h"
#include "program_window.h"
#include "score_files.h"
#include "score_window.h"
#include "store/chord_cursor.h"
#include "store/formatted_text.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "vovdoc/commands/new_document.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"

#include <cstdlib>
#include <functional>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace lyrics_window
{
namespace
{

// Half notes at 120 beats a minute: a second each, sixty of them.
constexpr std::uint8_t kHalfNote = 3;
constexpr int kNotesPerSystem = 10;
// The palette's buttons: a border, then one button's side each.
constexpr int kPaletteBorder = 2;
constexpr int kPaletteButton = kToolButtonSize;

// The magenta pixels of a rectangle of a screenshot: within 12 % of it,
// as the stems are drawn with smoothed edges.
int magentaIn(const std::string& shot, const ShotRect& rect)
{
    constexpr unsigned kMagenta = 0xFF00FF;
    constexpr double kMagentaFuzz = 0.12;
    return CScreenImage(shot).Matching(rect, kMagenta, kMagentaFuzz);
}

// The syllables of verse 1 under the chords of the first stave of the first
// system of a saved score, "text/kind" each ("" for a chord without one).
std::vector<std::string> firstVerse(const std::string& path)
{
    CEMFDoc doc;
    if (!ReadTestScore(path, doc))
        return {};
    CScore& score = *doc.GetScore();
    ScoreContext* context = score.GetContext();
    ResetCursor(context, 0);
    SelectScorePart(context, 0, 0);
    SelectPage(context, 0, 0);
    SelectSystem(context, 0, 0);
    SelectStave(context, 0, 0);
    std::vector<std::string> verse;
    CChordCursor chords(&score, 0, 0);
    for (int at = chords.FindNext(ObjTag("vrte")); at >= 0; at = chords.FindNext(ObjTag("vrte"))) {
        const char* lyric = chords.GetLyric();
        if (lyric == nullptr) {
            verse.emplace_back();
            continue;
        }
        const CFormattedText text(lyric);
        verse.push_back(text.GetLine(0) + "/" + std::to_string(text.GetLineStyle(0) & 0x0F));
    }
    return verse;
}

class LyricsWindow : public ScoreWindowTest
{
};

} // namespace

TEST_F(LyricsWindow, PlayingShowsMagentaStemsAndTypedLyricsAreSaved)
{
    // A new score with a row of half notes in the first stave of every
    // system: a minute of music.
    const std::string path = PathOf("Song.vov");
    SRect firstStave{};
    int firstNoteX = 0;
    int noteStep = 0;
    {
        CEMFDoc doc;
        NewScoreSettings record = StoredNewDocumentRecord();
        ASSERT_EQ(CreateFromNewDocDialog(doc, record), 1);
        ScoreContext* context = doc.GetScore()->GetContext();
        int notes = 0;
        for (int system = 0; notes < 60; ++system) {
            ResetCursor(context, 0);
            if (!(SelectScorePart(context, 0, 0) && SelectPage(context, 0, 0) &&
                  SelectSystem(context, 0, system) && SelectStave(context, 0, 0)))
                break;
            const SRect stave = *GetStaveRect(context, 0);
            const int step = (stave.right - stave.left - 500) / kNotesPerSystem;
            if (system == 0) {
                firstStave = stave;
                noteStep = step;
            }
            for (int n = 0; n < kNotesPerSystem; ++n, ++notes) {
                NoteEntry note;
                note.m_bValue = kHalfNote;
                const SPoint at{static_cast<std::int16_t>(stave.left + 400 + n * step),
                                static_cast<std::int16_t>(stave.top + 50)};
                if (system == 0 && n == 0)
                    firstNoteX = at.x;
                ASSERT_GE(InsertNoteAt(context, at, note), 0);
            }
        }
        ASSERT_GE(notes, 30);
        ResetCursor(context, 0);
        ASSERT_TRUE(doc.DoSave(path, true));
    }

    // The synthesizer opens ALSA's default device, here one that plays
    // nowhere, so no sound hardware is needed.
    UseFreshHome();
    std::ofstream(PathOf("home") + "/.asoundrc") << "pcm.!default { type null }\n";
    const VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    UseDisplay(display);
    const auto running = Run({path});
    ASSERT_TRUE(running->WaitForLine("first-paint Song.vov", kProgramStartTimeout));
    const std::string main = WaitForMainWindow();
    ASSERT_FALSE(main.empty());
    const ShownPage page = FindPage("lyrics_before.png");
    ASSERT_GE(page.left, 0) << "no page on the screen";
    const ShotRect shownPage{page.left, page.top, VirtualDisplay::kWidth - page.left - 40,
                             VirtualDisplay::kHeight - page.top - 40};
    EXPECT_EQ(magentaIn(page.shot, shownPage), 0);

    // Space in the score window plays (a click on the page's top margin
    // gives the window the keyboard): the sounding stems turn magenta.
    Shell("xdotool mousemove --sync " + page.At(1200, 40) + " click 1");
    ASSERT_TRUE(Focus(main));
    Shell("xdotool key space");
    const std::string playing = ScreenshotShowing("lyrics_playing.png", [&](const std::string& shot) {
        return magentaIn(shot, shownPage) > 0;
    });
    EXPECT_GT(magentaIn(playing, shownPage), 0) << "no magenta stem: " << playing;
    // The music starts on the first system, and so does the magenta: a note
    // that starts where another ends is shown too.
    const ShotRect firstSystem{page.X(firstStave.left), page.Y(firstStave.top) - 10,
                               page.X(firstStave.right) - page.X(firstStave.left),
                               page.Y(firstStave.bottom) - page.Y(firstStave.top) + 20};
    EXPECT_GT(magentaIn(playing, firstSystem), 0) << "not on the first system: " << playing;

    // Playback > Stop (the menu opens on Play-Pause): no magenta remains.
    ASSERT_TRUE(Focus(main));
    ASSERT_TRUE(KeyOpeningAWindow("alt+p")) << "no Playback menu";
    Shell("xdotool key Down Return");
    const std::string stopped = ScreenshotShowing("lyrics_stopped.png", [&](const std::string& shot) {
        return magentaIn(shot, shownPage) == 0;
    });
    EXPECT_EQ(magentaIn(stopped, shownPage), 0) << "magenta after Stop: " << stopped;

    // Insert mode (C), then View > Palettes > Text and Tools, whose first
    // button shown is Lyric.
    ASSERT_TRUE(Focus(main));
    Shell("xdotool key c");
    ASSERT_TRUE(Focus(main));
    ASSERT_TRUE(KeyOpeningAWindow("alt+v"));
    ASSERT_TRUE(KeyOpeningAWindow("l"));
    Shell("xdotool key x");
    const std::string palette = WaitForWindow("^Text and Tools$");
    ASSERT_FALSE(palette.empty()) << "no Text and Tools palette";
    const std::string geometry = Shell("xdotool getwindowgeometry --shell " + palette);
    const int lyricX = ShellValue(geometry, "X") + kPaletteBorder + kPaletteButton / 2;
    const int lyricY = ShellValue(geometry, "Y") + kPaletteBorder + kPaletteButton / 2;
    Shell("xdotool mousemove --sync " + std::to_string(lyricX) + " " + std::to_string(lyricY) +
          " click 1");
    Screenshot("lyrics_palette.png");

    // A click on the first chord, the words, Escape.
    Shell("xdotool mousemove --sync " + page.At(firstNoteX + 8, firstStave.top + 50) + " click 1");
    ASSERT_TRUE(Focus(main));
    Shell("xdotool type --delay 80 'hel-lo world'");
    Shell("xdotool key Escape");
    // "world" under the third note, in the lyric line below the staff.
    const ShotRect third{page.X(firstNoteX + 2 * noteStep) - 12, page.Y(firstStave.bottom) + 2,
                         24, 24};
    const std::string typed = ScreenshotShowing(
        "lyrics_typed.png", [&](const std::string& shot) { return InkIn(shot, third) > 0; });
    EXPECT_GT(InkIn(typed, third), 0) << "no syllable under the third note: " << typed;

    const bool saved = SaveWithKeys(main, path);
    Quit(*running);
    ASSERT_TRUE(saved) << "Ctrl+S did not save the score";
    const std::vector<std::string> verse = firstVerse(path);
    ASSERT_GE(verse.size(), 4u);
    EXPECT_EQ(verse[0], "hel/14");
    EXPECT_EQ(verse[1], "lo/13");
    EXPECT_EQ(verse[2], "world/13");
    EXPECT_EQ(verse[3], "");
}

} // namespace lyrics_window
