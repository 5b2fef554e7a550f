// The velocity controller in the running program: a score whose first
// staff's notes alternate soft and loud is opened, Playback > Graphical
// Controller > Velocity shows the controllers in line view
// (controllers_line_view.png: one bar a note, as high as its velocity), a
// drag with the mouse across the staff's bars levels them at the dragged
// height (controllers_dragged.png), Ctrl+S keeps the new velocities in the
// score file, and Save As "MIDI Format 1" plays the notes at them, as mido
// reads the file.

#include "folder_watch.h"
#include "program_window.h"
#include "quarter_note_score.h"
#include "score_files.h"
#include "store/records/record_view.h"
#include "store/score_cursor.h"
#include "store/stave_walk.h"
#include "store/vov_object.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace controllers_window
{
namespace
{

constexpr int kMeasures = 2;
constexpr int kNoteStep = 200;
constexpr int kSoft = 40;
constexpr int kLoud = 100;
constexpr int kNotes = 4 * kMeasures;
// The velocity the drag aims at.
constexpr int kDragged = 90;
// The greys of the velocity bars (dark blue) are below this; the dimmed
// staff behind them is far lighter.
constexpr int kBarGrey = 60;
// The bars found in a screenshot: each run of columns whose bottom pixel
// (at `bottom`) is a bar's, with the height of its dark run from there.
struct Bar {
    int x;
    int height;
};

std::vector<Bar> barsIn(const std::string& shot, int left, int right, int bottom, int reach)
{
    std::vector<Bar> bars;
    const std::vector<int> row = ImageGreys(shot, left, bottom, right - left, 1);
    bool inBar = false;
    for (int i = 0; i < static_cast<int>(row.size()); ++i) {
        const bool dark = row[i] < kBarGrey;
        if (dark && !inBar) {
            const std::vector<int> column = ImageGreys(shot, left + i + 1, bottom - reach, 1, reach + 1);
            int height = 0;
            for (int y = static_cast<int>(column.size()) - 1; y >= 0 && column[y] < kBarGrey; --y)
                ++height;
            bars.push_back({left + i + 1, height});
        }
        inBar = dark;
    }
    return bars;
}

// The bounding box of the pixels of one colour in a screenshot.
struct Box {
    int x = -1;
    int y = -1;
    int width = 0;
    int height = 0;
};

} // namespace

using ControllersWindow = ProgramTest;

TEST_F(ControllersWindow, ADragAcrossTheVelocityBarsIsSavedAndPlayed)
{
    // The notes are soft and loud by turns.
    const std::string score = WriteQuarterNoteScore(PathOf("Velocity.vov"), kMeasures, kNoteStep,
                                                    [](int n) { return n % 2 == 0 ? kSoft : kLoud; });
    const VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    UseDisplay(display);
    const auto running = Run({score});
    ASSERT_TRUE(running->WaitForLine("first-paint Velocity.vov", kProgramStartTimeout));
    const std::string main = WaitForMainWindow();
    ASSERT_FALSE(main.empty());

    // Playback > Graphical Controller > Velocity.
    ASSERT_TRUE(Focus(main));
    ASSERT_TRUE(KeyOpeningAWindow("alt+p")) << "no menu after alt+p";
    // Play is active, Stop disabled while nothing plays: two steps down
    // lead past Console... to the submenu.
    Shell("xdotool key Down Down Right");
    Shell("xdotool key v");

    // The bars stand in the velocity controller's dark blue on the dimmed
    // staff: the bounding box of that blue finds them.
    Box bars;
    const auto findBars = [&](const std::string& shot) {
        // The velocity controller's dark blue.
        constexpr unsigned kBarBlue = 0x0000B4;
        const std::optional<ShotRect> box = CScreenImage(shot).BoundsOf(kBarBlue);
        bars = box ? Box{box->x, box->y, box->width, box->height} : Box{};
        return bars.width > 50 && bars.height > 10 && bars.width < VirtualDisplay::kWidth;
    };
    const std::string lineView = ScreenshotShowing("controllers_line_view.png", findBars);
    ASSERT_TRUE(findBars(lineView)) << "no velocity bars: " << lineView;
    const int bottom = bars.y + bars.height - 1;
    std::vector<Bar> shown = barsIn(lineView, bars.x - 2, bars.x + bars.width + 2, bottom, bars.height + 2);
    ASSERT_EQ(shown.size(), static_cast<std::size_t>(kNotes)) << lineView;
    // The loud bars are as high as the box; the soft ones 40/100 of it.
    const double unit = static_cast<double>(shown[1].height) / kLoud;
    for (int n = 0; n < kNotes; ++n)
        EXPECT_NEAR(shown[n].height, (n % 2 == 0 ? kSoft : kLoud) * unit, 2.0) << "bar " << n;

    // A drag from left of the first bar to right of the last, at the height
    // of the aimed velocity.
    const int y = bottom + 1 - static_cast<int>(kDragged * unit + 0.5);
    Shell("xdotool mousemove " + std::to_string(bars.x - 4) + " " + std::to_string(y) +
          " mousedown 1");
    for (int x = bars.x; x <= bars.x + bars.width + 4; x += 8)
        Shell("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y));
    Shell("xdotool mouseup 1");
    // The drag's last moves may be drawn after its first ones: the shot is
    // taken once every bar shows the dragged velocity.
    std::vector<Bar> dragged;
    const std::string afterDrag =
        ScreenshotShowing("controllers_dragged.png", [&](const std::string& shot) {
            dragged = barsIn(shot, bars.x - 2, bars.x + bars.width + 2, bottom, bars.height + 2);
            return dragged.size() == shown.size() &&
                   std::all_of(dragged.begin(), dragged.end(), [&](const Bar& bar) {
                       return std::abs(bar.height - kDragged * unit) <= 2.0;
                   });
        });
    ASSERT_EQ(dragged.size(), shown.size()) << afterDrag;
    for (int n = 0; n < kNotes; ++n)
        EXPECT_NEAR(dragged[n].height, kDragged * unit, 2.0) << "bar " << n << ": " << afterDrag;

    // Ctrl+S: the score file keeps the velocities.
    ASSERT_TRUE(Focus(main));
    Shell("xdotool key ctrl+s");
    std::vector<int> saved;
    const auto savedVelocities = [&] {
        CEMFDoc doc;
        if (!ReadTestScore(score, doc))
            return false;
        ScoreContext* context = doc.GetScore()->GetContext();
        ResetCursor(context, 3);
        if (SelectScorePart(context, 3, 0) == 0 || SelectPage(context, 3, 0) == 0 ||
            SelectSystem(context, 3, 0) == 0 || SelectStave(context, 3, 0) == 0)
            return false;
        saved.clear();
        ForEachRecordInBlock(GetScoreCursor(context, 3)->m_pStave, [&saved](std::uint8_t* record) {
            if (GetObjectType(record) == OT_NOTE)
                saved.push_back(NoteView(record).m_bVelocity);
        });
        return saved.size() == static_cast<std::size_t>(kNotes) && saved[0] != kSoft;
    };
    ASSERT_TRUE(WaitForFolderChange(m_Folder.path().toStdString(), kScreenTimeout, savedVelocities))
        << "the score was not saved with the dragged velocities";
    for (int v : saved)
        EXPECT_NEAR(v, kDragged, 2);

    // File > Save As as "MIDI Format 1"; mido reads the notes' velocities.
    const std::string song = PathOf("Velocity.mid");
    ASSERT_TRUE(SaveAsMidiFormat1(main, song)) << "no MIDI file written";
    const std::string velocities = Shell(
        "/usr/bin/python3 -c \"import mido, sys\n"
        "for t in mido.MidiFile(sys.argv[1]).tracks:\n"
        "    for m in t:\n"
        "        if m.type == 'note_on' and m.velocity > 0: print(m.velocity)\" '" +
        song + "'");
    std::istringstream read(velocities);
    std::vector<int> played;
    for (int v = 0; read >> v;)
        played.push_back(v);
    ASSERT_EQ(played.size(), static_cast<std::size_t>(kNotes)) << velocities;
    for (int v : played)
        EXPECT_NEAR(v, kDragged, 2) << velocities;
    Quit(*running);
}

} // namespace controllers_window
