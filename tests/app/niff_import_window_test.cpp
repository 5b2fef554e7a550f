// File > Import in the real program: a two-page NIFF file the tests' tool
// wrote opens a score window named after it with its staves on the page; a
// file of 65 pages is refused with its message and opens no window; a file
// with notes shows them; a file of thousands of staves imports under a
// progress window whose Cancel leaves no score.

#include "program_window.h"

#include <algorithm>
#include <csignal>
#include <cstddef>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{

// A grey at most this dark is ink (0..255).
constexpr int kInk = 128;
// The rows of the screen searched for staff lines (pixels).
constexpr int kTop = 60;
constexpr int kBottom = 780;

// The most runs of ink down one column of the screenshot, over every
// seventh column. The searched rows are read in one pass: a pass of
// ImageMagick's for each column cost seconds for every screenshot taken.
int mostInkRunsInAColumn(const std::string& shot)
{
    constexpr int kWidth = VirtualDisplay::kWidth;
    constexpr int kHeight = kBottom - kTop;
    const std::vector<int> greys = ImageGreys(shot, 0, kTop, kWidth, kHeight);
    if (greys.size() != static_cast<std::size_t>(kWidth) * kHeight)
        return 0;
    int most = 0;
    for (int x = 0; x < kWidth; x += 7) {
        int runs = 0;
        bool inInk = false;
        for (int y = 0; y < kHeight; ++y) {
            const int grey = greys[static_cast<std::size_t>(y) * kWidth + x];
            if (grey <= kInk && !inInk)
                ++runs;
            inInk = grey <= kInk;
        }
        most = std::max(most, runs);
    }
    return most;
}

// The score is drawn in grey at this zoom: a grey at most this light is
// drawn on the page (0..255).
constexpr int kFaintInk = 230;
// The page's area on the screen (pixels), right of the palettes and left of
// the image pane.
constexpr int kPageLeft = 95;
constexpr int kPageRight = 685;
// The four staves of the test's page draw at least this many pixels.
constexpr int kStavesPainted = 5000;
// A page area with more ink than this (a quarter of it) is not the white page
// yet: the workspace's grey or a closing chooser still covers it.
constexpr int kMostPageInk = (kPageRight - kPageLeft) * (kBottom - kTop) / 4;

// The pixels drawn on the page.
int pageInk(const std::string& shot)
{
    int ink = 0;
    for (const int grey : ImageGreys(shot, kPageLeft, kTop, kPageRight - kPageLeft, kBottom - kTop))
        ink += grey <= kFaintInk ? 1 : 0;
    return ink;
}

class NiffImportWindow : public ProgramTest
{
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        Shell(std::string(ORVANTA_PYTHON) + " '" + ORVANTA_IMPORT_CASES + "' '" + PathOf("niff") +
              "'");
        ASSERT_FALSE(Shell("test -s " + PathOf("niff/frame.nif") + " && echo made").empty())
            << "the tool wrote no NIFF file";
    }

    // File > Import, the file chosen in its chooser.
    void importThroughTheMenu(const std::string& file)
    {
        ASSERT_TRUE(Focus(WaitForMainWindow()));
        ASSERT_TRUE(KeyOpeningAWindow("alt+f")) << "no menu after alt+f";
        Shell("xdotool key i");
        const std::string chooser = WaitForWindow("^Open$");
        ASSERT_FALSE(chooser.empty()) << "File > Import opened no file chooser";
        ASSERT_TRUE(ChooseFile(chooser, file)) << "the file chooser stayed";
    }
};

TEST_F(NiffImportWindow, ATwoPageFileOpensAWindowNamedAfterItWithItsStaves)
{
    const VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    UseDisplay(display);
    const auto running = Run({});
    ASSERT_FALSE(WaitForMainWindow().empty());
    importThroughTheMenu(PathOf("niff/frame.nif"));
    ASSERT_TRUE(running->WaitForLine("first-paint frame", kProgramStartTimeout))
        << "no score window painted after File > Import";
    EXPECT_FALSE(WaitForWindow("\\[frame]$").empty()) << "no window named after the file";
    // The first page's four staves of five lines each cross some column.
    int runs = 0;
    const std::string shot = ScreenshotShowing("niff_import.png", [&](const std::string& taken) {
        runs = mostInkRunsInAColumn(taken);
        return runs >= 20;
    });
    EXPECT_GE(runs, 20) << "the staves are not on the screen: " << shot;
    // The imported score is new and modified: an ordinary end would ask to
    // save it.
    running->Signal(SIGKILL);
    running->WaitForExit(kProgramExitTimeout);
}

TEST_F(NiffImportWindow, AFileWithNotesShowsThemOverItsStaves)
{
    // The same page (clefs, two sharps and 4/4 on four staves) with and
    // without its notes, chords and rest: the notes add ink.
    int ink[2] = {0, 0};
    const char* files[2] = {"tune_frame", "tune"};
    for (int f = 0; f < 2; ++f) {
        SCOPED_TRACE(files[f]);
        const VirtualDisplay display;
        ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
        UseDisplay(display);
        const auto running = Run({});
        ASSERT_FALSE(WaitForMainWindow().empty());
        importThroughTheMenu(PathOf(std::string("niff/") + files[f] + ".nif"));
        ASSERT_TRUE(
            running->WaitForLine(std::string("first-paint ") + files[f], kProgramStartTimeout))
            << "no score window painted after File > Import";
        const std::string shot = ScreenshotShowing(
            std::string("niff_import_") + files[f] + ".png", [&](const std::string& taken) {
                const int painted = pageInk(taken);
                // The notes' page waits for more ink than the bare staves had.
                const int least = f == 0 ? kStavesPainted : ink[0] + ink[0] / 10 + 1;
                return painted >= least && painted <= kMostPageInk;
            });
        ink[f] = pageInk(shot);
        ASSERT_LE(ink[f], kMostPageInk) << "the page was never painted white: " << shot;
        running->Signal(SIGKILL);
        running->WaitForExit(kProgramExitTimeout);
    }
    EXPECT_GE(ink[0], kStavesPainted);
    EXPECT_GT(ink[1], ink[0] + ink[0] / 10)
        << "the notes added little ink: " << ink[0] << " " << ink[1];
}

// A grey at least this light is a dialog's or a page's paper (0..255); the
// workspace behind the windows is darker, and a message's face too.
constexpr int kPaper = 240;
// White: a chooser's list and fields, a page.
constexpr int kWhite = 255;
// A window's area drawn over shows at most this share (one part in it) of
// what stood there: the paper of a dialog gone, the white of a chooser
// covered.
constexpr int kMostPaperShare = 100;

TEST_F(NiffImportWindow, A65PageFileIsRefusedWithItsMessageAndNoWindow)
{
    const VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    UseDisplay(display);
    const auto running = Run({});
    ASSERT_FALSE(WaitForMainWindow().empty());
    importThroughTheMenu(PathOf("niff/pages_65.nif"));
    // The chooser's completion list bears the program's name too and may
    // still be closing: the message is the window of that name that stays.
    std::string message;
    for (int tries = 0; tries < 3 && message.empty(); ++tries) {
        message = WaitForQuestion();
        if (!message.empty() && !Focus(message))
            message.clear();
    }
    ASSERT_FALSE(message.empty()) << "the file was not refused";
    // The message is drawn over the chooser that was there: its area no
    // longer shows the chooser's white list and fields.
    const std::string box = Shell("xdotool getwindowgeometry --shell " + message + " 2>/dev/null");
    const int width = ShellValue(box, "WIDTH");
    const int height = ShellValue(box, "HEIGHT");
    ScreenshotShowing("niff_import_65_pages.png", [&](const std::string& taken) {
        int white = 0;
        for (const int grey :
             ImageGreys(taken, ShellValue(box, "X"), ShellValue(box, "Y"), width, height))
            white += grey >= kWhite ? 1 : 0;
        return white <= width * height / kMostPaperShare;
    });
    ASSERT_TRUE(KeyClosingAWindow("Return"));
    EXPECT_TRUE(Shell("xdotool search --onlyvisible --name '\\[pages_65\\]$' 2>/dev/null").empty())
        << "a window was opened for the refused file";
    Quit(*running);
}

// A window at least this tall holds a progress bar and a button (pixels); the
// chooser's completion list is one line.
constexpr int kLeastProgressHeight = 60;

// A file of 32 pages of 36 systems of 36 staves takes seconds to import: a
// progress window with Cancel shows meanwhile, and Escape (its Cancel) ends
// the import without a word and without a score; the program then ends as
// it does with no score open, asking nothing.
TEST_F(NiffImportWindow, ALargeFileShowsProgressWhoseCancelLeavesNoScore)
{
    const std::string file = PathOf("niff/large.nif");
    Shell(std::string(ORVANTA_PYTHON) + " '" + ORVANTA_IMPORT_CASES + "' --full 32 '" + file + "'");
    ASSERT_FALSE(Shell("test -s " + file + " && echo made").empty()) << "the tool wrote no file";
    const VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    UseDisplay(display);
    const auto running = Run({});
    ASSERT_FALSE(WaitForMainWindow().empty());
    importThroughTheMenu(file);
    // The progress window bears the program's name, as a question does, and
    // as the chooser's completion list does, which may still be closing: the
    // progress window is the one tall enough for its bar and its button.
    std::string progress;
    for (int tries = 0; tries < 3 && progress.empty(); ++tries) {
        const std::string window = WaitForQuestion();
        if (window.empty())
            break;
        const std::string box =
            Shell("xdotool getwindowgeometry --shell " + window + " 2>/dev/null");
        if (ShellValue(box, "HEIGHT") >= kLeastProgressHeight)
            progress = window;
        else
            WaitForWindowGone(window);
    }
    ASSERT_FALSE(progress.empty()) << "no progress window while the file is imported";
    ScreenshotShowingDialog("niff_import_progress.png", progress);
    const std::string box = Shell("xdotool getwindowgeometry --shell " + progress + " 2>/dev/null");
    const int left = ShellValue(box, "X");
    const int top = ShellValue(box, "Y");
    const int width = ShellValue(box, "WIDTH");
    const int height = ShellValue(box, "HEIGHT");
    ASSERT_TRUE(Focus(progress));
    ASSERT_TRUE(KeyClosingAWindow("Escape")) << "the progress window stayed after its Cancel";
    EXPECT_TRUE(Shell("xdotool search --onlyvisible --name '\\[large\\]$' 2>/dev/null").empty())
        << "a window was opened for the cancelled import";
    // Where the progress window stood the workspace's grey is drawn again,
    // and no score window took its place.
    int white = 0;
    const std::string shot =
        ScreenshotShowing("niff_import_cancelled.png", [&](const std::string& taken) {
            white = 0;
            for (const int grey : ImageGreys(taken, left, top, width, height))
                white += grey >= kPaper ? 1 : 0;
            return white <= width * height / kMostPaperShare;
        });
    EXPECT_LE(white, width * height / kMostPaperShare)
        << "the progress window, or a page, is still drawn: " << shot;
    Quit(*running);
}

} // namespace
