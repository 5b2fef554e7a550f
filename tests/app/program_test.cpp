// The real program, started as a user starts it: one running copy per user,
// a second start handing its files over, a killed copy's socket taken over,
// and the score file type registered with the desktop. It runs on Qt's
// offscreen platform, with every folder it finds through the environment in
// the test's own temporary folder.

#include "platform/settings_store.h"
#include "program_window.h"
#include "score_files.h"

#include <QTemporaryDir>
#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{

using Program = ProgramTest;
constexpr auto kStartTimeout = kProgramStartTimeout;
constexpr auto kExitTimeout = kProgramExitTimeout;

} // namespace

TEST_F(Program, ASecondStartHandsItsFilesToTheFirstAndEnds)
{
    const std::string first = Score("first.vov");
    const std::string spaced = Score("with space.vov");
    const std::string quoted = Score("quoted.vov");

    const auto running = Run({first});
    ASSERT_TRUE(running->WaitForLine("first-paint first.vov", kStartTimeout));

    // An undo file of the running copy, which a second start must leave.
    const std::string undo =
        PathOf("TMPDIR") + "/orvanta-" + std::to_string(::getuid()) + "/OVU1.TMP";
    std::ofstream(undo) << "the running copy's undo step";
    ASSERT_TRUE(std::filesystem::exists(undo));

    // One name with a space, one in double quotes, as a shell or a file
    // manager may pass them.
    const auto second = Run({spaced, "\"" + quoted + "\""});
    EXPECT_EQ(second->WaitForExit(kStartTimeout), std::optional<int>(0));
    EXPECT_TRUE(second->Lines().empty());
    EXPECT_TRUE(std::filesystem::exists(undo));
    EXPECT_TRUE(running->WaitForLine("first-paint with space.vov", kStartTimeout));
    EXPECT_TRUE(running->WaitForLine("first-paint quoted.vov", kStartTimeout));

    // A start without files only brings the first to the front.
    const auto third = Run({});
    EXPECT_EQ(third->WaitForExit(kStartTimeout), std::optional<int>(0));

    Quit(*running);
    EXPECT_EQ(RecentFiles(), (std::vector<std::string>{quoted, spaced, first}));
}

TEST_F(Program, AfterTheFirstIsKilledTheNextStartIsFirst)
{
    const std::string score = Score("score.vov");
    {
        const auto killed = Run({score});
        ASSERT_TRUE(killed->WaitForLine("first-paint score.vov", kStartTimeout));
        killed->Signal(SIGKILL);
        EXPECT_EQ(killed->WaitForExit(kExitTimeout), std::optional<int>(-SIGKILL));
    }
    const auto next = Run({score});
    EXPECT_TRUE(next->WaitForLine("first-paint score.vov", kStartTimeout));
    Quit(*next);
}

// Each score opened is bound to a hidden MIDI document whose staves are
// registered as it is read; the bindings of two scores live side by side and
// go with their scores at exit, which the sanitizers watch.
TEST_F(Program, ScoresOpenWithTheirMidiMirrorsAndTheProgramQuitsCleanly)
{
    const std::string longer = PathOf("longer.vov");
    ASSERT_TRUE(WriteTestScore(longer, 3));
    const std::string shorter = Score("shorter.vov");
    const auto running = Run({longer, shorter});
    ASSERT_TRUE(running->WaitForLine("first-paint longer.vov", kStartTimeout));
    ASSERT_TRUE(running->WaitForLine("first-paint shorter.vov", kStartTimeout));
    Quit(*running);
}

TEST_F(Program, RegistersTheScoreFileTypeWithItsIcon)
{
    const std::string score = Score("typed.vov");
    const auto running = Run({score});
    ASSERT_TRUE(running->WaitForLine("first-paint typed.vov", kStartTimeout));
    Quit(*running);

    EXPECT_EQ(RunCommand("xdg-mime query filetype '" + score + "'", m_aEnvironment),
              "application/x-vovfile\n");
    EXPECT_EQ(RunCommand("xdg-mime query default application/x-vovfile", m_aEnvironment),
              "orvanta-vovfile.desktop\n");
    // The icon: named by the type, found in the user's hicolor theme.
    const std::string data = PathOf("XDG_DATA_HOME");
    EXPECT_TRUE(std::filesystem::is_regular_file(
        data + "/icons/hicolor/scalable/mimetypes/application-x-vovfile.svg"));
    std::ifstream icons(data + "/mime/generic-icons");
    std::ifstream named(data + "/mime/icons");
    std::string line;
    bool found = false;
    while (std::getline(named, line))
        found = found || line == "application/x-vovfile:application-x-vovfile";
    EXPECT_TRUE(found);
}

namespace
{

using ProgramWindow = Program;

} // namespace

TEST_F(ProgramWindow, ShowsTheMainWindowWithAScoreWindowInside)
{
    const VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    UseDisplay(display);
    // The strip at the left is where the palettes open at start-up (the
    // palettes' own test looks at them there). With View > Open at Startup
    // off only the Notes palette opens there, as the new view chooses its
    // quarter note; the strip below it stays bare, which shows the main
    // window keeps out of it.
    constexpr int kOpenPalettesAtStartupSetting = 269;
    platform::SetSettingsFile(SettingsFile());
    platform::WriteSettingInt(kOpenPalettesAtStartupSetting, 0);
    platform::FlushSettings();
    platform::SetSettingsFile({});

    const std::string score = Score("Sonatina.vov");
    const auto running = Run({score});
    ASSERT_TRUE(running->WaitForLine("first-paint Sonatina.vov", kStartTimeout));

    // The main window fills the work area (the whole screen: no desktop
    // bars here) less the strip of 58 pixels at its left.
    const std::string id = WaitForMainWindow();
    ASSERT_FALSE(id.empty());
    const std::string geometry = Shell("xdotool getwindowgeometry --shell " + id);
    EXPECT_EQ(ShellValue(geometry, "X"), 58) << geometry;
    EXPECT_EQ(ShellValue(geometry, "Y"), 0) << geometry;
    EXPECT_EQ(ShellValue(geometry, "WIDTH"), VirtualDisplay::kWidth - 58) << geometry;
    EXPECT_EQ(ShellValue(geometry, "HEIGHT"), VirtualDisplay::kHeight) << geometry;

    // What a person sees: the Notes palette at the top of the strip at the
    // left, the bare desktop below it; the window shows menus and toolbars
    // (many colours in its top rows), and the score's window inside it
    // shows a white page on the grey desk.
    std::string shot;
    // The window's part of the screen, right of the palette strip.
    constexpr ShotRect kWindow{58, 0, VirtualDisplay::kWidth - 58, VirtualDisplay::kHeight};
    const auto share = [&](unsigned colour) {
        return static_cast<double>(CScreenImage(shot).Matching(kWindow, colour)) /
               (kWindow.width * kWindow.height);
    };
    const auto barColours = [&] { return CScreenImage(shot).Colours({58, 0, kWindow.width, 80}); };
    // The Notes palette's ten rows of buttons end well above this line.
    constexpr int kBelowNotesPalette = 400;
    const auto paletteColours = [&] {
        return CScreenImage(shot).Colours({0, 0, 58, kBelowNotesPalette});
    };
    const auto bareColours = [&] {
        return CScreenImage(shot).Colours(
            {0, kBelowNotesPalette, 58, VirtualDisplay::kHeight - kBelowNotesPalette});
    };
    // Taken again until the whole picture is there: a loaded machine maps
    // and draws the windows one after another.
    shot = ScreenshotShowing("main_window.png", [&](const std::string& taken) {
        shot = taken;
        return barColours() > 20 && share(0xFFFFFF) > 0.1 && paletteColours() > 20 &&
               bareColours() == 1;
    });
    EXPECT_GT(paletteColours(), 20) << "no Notes palette at the left";
    EXPECT_EQ(bareColours(), 1) << VisibleWindows();
    EXPECT_GT(barColours(), 20);
    EXPECT_GT(share(0xA0A0A0), 0.02) << "no grey desk of a score window";
    EXPECT_GT(share(0xFFFFFF), 0.1) << "no white page";

    // The page at the new views' 25 %: a white rectangle 2480 page units
    // wide, found from a row and a column through the score window's
    // middle; its staff lines at Scale(stave top + i space) below its top
    // edge within a pixel; nothing but the desk beside it.
    const auto greys = [&](int x, int y, int width, int height) {
        return ImageGreys(shot, x, y, width, height);
    };
    constexpr int kProbeY = 400, kProbeX = 300;
    const std::vector<int> row = greys(0, kProbeY, VirtualDisplay::kWidth, 1);
    ASSERT_EQ(row.size(), static_cast<std::size_t>(VirtualDisplay::kWidth));
    ASSERT_EQ(row[kProbeX], 255) << "no page under the probe";
    const auto [left, right] = WhiteRun(row, kProbeX);
    // The margin left of the staves is white from the page's top down.
    const std::vector<int> margin = greys(left + 5, 0, 1, VirtualDisplay::kHeight);
    ASSERT_EQ(margin.size(), static_cast<std::size_t>(VirtualDisplay::kHeight));
    const int top = WhiteRun(margin, kProbeY).first;
    const std::vector<int> column = greys(kProbeX, 0, 1, VirtualDisplay::kHeight);
    ASSERT_EQ(column.size(), static_cast<std::size_t>(VirtualDisplay::kHeight));
    EXPECT_NEAR(right - left + 1, 2480 / 4, 1);
    EXPECT_EQ(row[static_cast<std::size_t>(right + 1)], 160) << "the desk right of the page";
    std::vector<int> lines;
    for (int y = top; y < top + 80; ++y) {
        const bool ink = column[static_cast<std::size_t>(y)] < 250;
        if (ink && column[static_cast<std::size_t>(y - 1)] >= 250)
            lines.push_back(y - top);
    }
    ASSERT_EQ(lines.size(), 5u);
    for (int line = 0; line < 5; ++line)
        EXPECT_NEAR(lines[static_cast<std::size_t>(line)], (100 + line * 25) / 4.0, 1.0) << line;
    const std::vector<int> beside = greys(right + 1, top, 1, 300);
    EXPECT_TRUE(std::all_of(beside.begin(), beside.end(), [](int grey) { return grey == 160; }))
        << "ink beside the page";

    Quit(*running);
}

// A running copy that is stopped takes no files: a later start waits for
// its answer, then says that it opens them itself, and does; the stopped
// copy, going on later, does not open them too.
TEST_F(ProgramWindow, AStoppedCopyLosesNoFilesOfALaterStart)
{
    const VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    UseDisplay(display);
    // Stopped, as a person stops a copy from a shell: in a process group of
    // its own.
    const auto first = Run({Score("First.vov")}, ProcessGroup::OwnGroup);
    ASSERT_TRUE(first->WaitForLine("first-paint First.vov", kStartTimeout));
    first->Signal(SIGSTOP);

    const auto later = Run({Score("Later.vov")});
    const std::string question = WaitForQuestion();
    ASSERT_FALSE(question.empty()) << "the later start said nothing";
    Screenshot("instance_unanswered.png");
    ASSERT_TRUE(Focus(question));
    Shell("xdotool key Return");
    EXPECT_TRUE(later->WaitForLine("first-paint Later.vov", kStartTimeout))
        << "the later start did not open its file";

    first->Signal(SIGCONT);
    Quit(*later);
    Quit(*first);
    EXPECT_EQ(std::count(first->Lines().begin(), first->Lines().end(), "first-paint Later.vov"), 0)
        << "the stopped copy opened the file as well";
}

// The program's title names the score window the user works in, whichever
// of two it is, and no score once the last window is closed; the status
// bar's panes are then as blank as at a start without files (screenshots
// title_two.png, title_one.png, title_none.png).
TEST_F(ProgramWindow, TheTitleNamesTheActiveScoreAndThePanesEmptyWithTheLast)
{
    const VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    UseDisplay(display);
    const auto running = Run({});
    const std::string main = WaitForMainWindow();
    ASSERT_FALSE(main.empty());
    const std::string geometry = Shell("xdotool getwindowgeometry --shell " + main);
    // The status bar's panes: the right half of the window's last rows.
    constexpr int kStatusRows = 20;
    const int width = ShellValue(geometry, "WIDTH");
    const ShotRect panes{ShellValue(geometry, "X") + width / 2,
                         ShellValue(geometry, "Y") + ShellValue(geometry, "HEIGHT") - kStatusRows,
                         width / 2, kStatusRows};
    const auto panesOf = [&](const std::string& shot) {
        return ImageGreys(shot, panes.x, panes.y, panes.width, panes.height);
    };
    // The window is on the screen before it is drawn: the panes are taken
    // once they show more than the black of an undrawn window.
    std::vector<int> empty;
    ScreenshotShowing("title_start.png", [&](const std::string& shot) {
        empty = panesOf(shot);
        return std::any_of(empty.begin(), empty.end(), [](int grey) { return grey != 0; });
    });
    ASSERT_TRUE(std::any_of(empty.begin(), empty.end(), [](int grey) { return grey != 0; }))
        << "the status bar was never drawn";

    // A later start hands its two scores over; the second opened is active
    // (the first fills the area, the second stands in front at its size).
    const auto later = Run({Score("One.vov"), Score("Two.vov")});
    EXPECT_EQ(later->WaitForExit(kStartTimeout), std::optional<int>(0));
    ASSERT_TRUE(running->WaitForLine("first-paint Two.vov", kStartTimeout));
    std::string title;
    const auto titled = [&](const std::string& file, const std::string& expected) {
        ScreenshotShowing(file, [&](const std::string&) {
            title = Shell("xdotool getwindowname " + main);
            return title == expected + "\n";
        });
        return title == expected + "\n";
    };
    EXPECT_TRUE(titled("title_two.png", "Orvanta 3.4 Vireo - [Two.vov]")) << title;
    EXPECT_NE(panesOf(Screenshot("title_two.png")), empty) << "the score filled no pane";

    // A click on the first window, maximised behind the second (whose
    // window stands at its own size from the area's top left), makes it
    // active.
    const int below = ShellValue(geometry, "Y") + ShellValue(geometry, "HEIGHT") - 60;
    Shell("xdotool mousemove --sync " + std::to_string(panes.x - width / 4) + " " +
          std::to_string(below) + " click 1");
    EXPECT_TRUE(titled("title_one.png", "Orvanta 3.4 Vireo - [One.vov]")) << title;

    // File > Close, twice.
    for (int window = 0; window < 2; ++window) {
        ASSERT_TRUE(Focus(main));
        ASSERT_TRUE(KeyOpeningAWindow("alt+f")) << "no menu after alt+f";
        ASSERT_TRUE(KeyClosingAWindow("c")) << "the File menu stayed";
    }
    EXPECT_TRUE(titled("title_none.png", "Orvanta 3.4 Vireo")) << title;
    std::vector<int> after;
    ScreenshotShowing("title_none.png", [&](const std::string& shot) {
        after = panesOf(shot);
        return after == empty;
    });
    EXPECT_EQ(after, empty) << "the panes kept the last window's values";
    Quit(*running);
}

// The display going away (its server ended) ends the program as Qt ends it,
// with status 1 and without a crash: nothing the program keeps until the
// end is used after the process's exit has taken it down.
TEST_F(ProgramWindow, LosingItsDisplayEndsTheProgramWithoutACrash)
{
    std::optional<VirtualDisplay> display;
    display.emplace();
    ASSERT_FALSE(display->Name().empty()) << "Xvfb did not start";
    UseDisplay(*display);
    // A sanitizer's finding ends the program with a status of its own; what
    // an exit that skips the clean-up leaves allocated is no leak.
    m_aEnvironment.push_back("ASAN_OPTIONS=detect_leaks=0:exitcode=86");
    const auto running = Run({Score("Lost.vov")});
    ASSERT_TRUE(running->WaitForLine("first-paint Lost.vov", kStartTimeout));
    display.reset();
    EXPECT_EQ(running->WaitForExit(kExitTimeout), std::optional<int>(1));
}

// The Zoom Window of a person's session: set to show the score three times
// larger and to follow the mouse, it is opened from the Window menu by its
// keys, stands 256 pixels square at the top-right corner of the screen, and
// shows the staff under the mouse with its lines 3 x 25 % x 25 units apart
// about its middle row; its place is stored when the program ends.
TEST_F(ProgramWindow, TheZoomWindowMagnifiesTheStaffUnderTheMouse)
{
    const VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    UseDisplay(display);
    const std::string settings = SettingsFile();
    constexpr int kScoreTripleFollowingTheMouse = 0x10204;
    platform::SetSettingsFile(settings);
    platform::WriteSettingInt(296, kScoreTripleFollowingTheMouse);
    platform::FlushSettings();
    platform::SetSettingsFile({});

    const auto running = Run({Score("Sonatina.vov")});
    ASSERT_TRUE(running->WaitForLine("first-paint Sonatina.vov", kStartTimeout));
    const std::string main = WaitForMainWindow();
    ASSERT_FALSE(main.empty());
    // Alt+W opens the Window menu, Z chooses "&Zoom Window" in it.
    ASSERT_TRUE(Focus(main));
    ASSERT_TRUE(KeyOpeningAWindow("alt+w")) << "no menu after alt+w";
    Shell("xdotool key z");
    const std::string zoom = WaitForWindow("^Zoom Window$");
    ASSERT_FALSE(zoom.empty()) << "no Zoom Window";
    const std::string geometry = Shell("xdotool getwindowgeometry --shell " + zoom);
    EXPECT_EQ(ShellValue(geometry, "X"), VirtualDisplay::kWidth - 256) << geometry;
    EXPECT_EQ(ShellValue(geometry, "Y"), 0) << geometry;
    EXPECT_EQ(ShellValue(geometry, "WIDTH"), 256) << geometry;
    EXPECT_EQ(ShellValue(geometry, "HEIGHT"), 256) << geometry;

    const auto column = [](const std::string& shot, int x, int top, int height) {
        return ImageGreys(shot, x, top, 1, height);
    };
    // Where each run of ink starts in a column: any grey but the page's
    // white and the desk's grey (the staff of the test score is light grey).
    const auto darkRuns = [](const std::vector<int>& values) {
        const auto ink = [](int grey) { return grey < 250 && grey != 160; };
        std::vector<int> starts;
        for (std::size_t y = 1; y < values.size(); ++y)
            if (ink(values[y]) && !ink(values[y - 1]))
                starts.push_back(static_cast<int>(y));
        return starts;
    };
    // The staff's top line in the score window: the first ink below the
    // page's white top margin, wherever the menus, bars and the window's
    // title bar (none when it is maximised) leave the page.
    constexpr int kProbeX = 300;
    constexpr int kMarginRows = 5;
    // The page's top: the first white run of the margin's height down the
    // probe's column, once the window has drawn the page.
    const auto pageTopIn = [&](const std::vector<int>& screen) {
        int top = 0;
        while (top + kMarginRows < static_cast<int>(screen.size()) &&
               !std::all_of(screen.begin() + top, screen.begin() + top + kMarginRows,
                            [](int grey) { return grey == 255; }))
            ++top;
        return top;
    };
    std::vector<int> screen;
    ScreenshotShowing("zoom_window.png", [&](const std::string& shot) {
        screen = column(shot, kProbeX, 0, VirtualDisplay::kHeight);
        return screen.size() == static_cast<std::size_t>(VirtualDisplay::kHeight) &&
               screen[static_cast<std::size_t>(pageTopIn(screen))] == 255;
    });
    ASSERT_EQ(screen.size(), static_cast<std::size_t>(VirtualDisplay::kHeight));
    const int pageTop = pageTopIn(screen);
    ASSERT_EQ(screen[static_cast<std::size_t>(pageTop)], 255) << "no page under the probe";
    const std::vector<int> staff =
        darkRuns(std::vector<int>(screen.begin() + pageTop, screen.end()));
    ASSERT_FALSE(staff.empty()) << "no staff under the probe";
    const int middle = pageTop + staff.front() + 2 * 25 / 4;
    Shell("xdotool mousemove --sync " + std::to_string(kProbeX) + " " + std::to_string(middle));
    // The magnifier follows the mouse: its middle column shows five lines
    // once it has drawn them.
    std::vector<int> magnified;
    ScreenshotShowing("zoom_window.png", [&](const std::string& shot) {
        magnified = darkRuns(column(shot, VirtualDisplay::kWidth - 128, 0, 256));
        return magnified.size() == 5;
    });
    ASSERT_EQ(magnified.size(), 5u) << "the five lines of the staff, magnified";
    const double spacing = 3 * 25 / 4.0;
    for (int line = 0; line < 5; ++line)
        EXPECT_NEAR(magnified[static_cast<std::size_t>(line)], 128 + (line - 2) * spacing, 3.0)
            << line;

    Quit(*running);
    platform::SetSettingsFile(settings);
    platform::SettingRect stored;
    EXPECT_TRUE(platform::GetSettingRect(297, stored));
    EXPECT_EQ(stored.left, VirtualDisplay::kWidth - 256);
    EXPECT_EQ(stored.right, VirtualDisplay::kWidth);
    EXPECT_EQ(platform::GetSettingInt(296), kScoreTripleFollowingTheMouse);
    platform::SetSettingsFile({});
}
