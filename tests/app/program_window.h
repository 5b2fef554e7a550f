#pragma once
// The real program as a person meets it, for tests that start it: a
// temporary home of its own (settings, data, runtime folder), an X display
// of the test's own (Xvfb), and what such tests look at: windows found with
// xdotool and greys read from screenshots of the display.

#include "program_process.h"
#include "screen_image.h"
#include "virtual_display.h"
#include "x_display_watch.h"

#include <QTemporaryDir>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Generous: the program is built with the sanitizers, and CI machines are
// slow and busy; a wait ends as soon as what it waits for happens, so these
// only bound how long a failing test takes to say so.
inline constexpr std::chrono::seconds kProgramStartTimeout{180};
inline constexpr std::chrono::seconds kProgramExitTimeout{180};
// How long a test waits for a window, or for the screen to show what it
// looks for (a page recognised under the sanitizers takes a while).
inline constexpr std::chrono::seconds kScreenTimeout{180};

// The fixture of the program's tests: every folder the program finds
// through the environment lies in the test's own temporary folder, and the
// program runs on Qt's offscreen platform until `UseDisplay` gives it a
// screen.
class ProgramTest : public ::testing::Test
{
protected:
    void SetUp() override;

    // Stores the Application settings with the run counter at `count`: at 0
    // the program starts as it does the first time, with the About box
    // greeting the user; SetUp stores 1, for a start without it.
    void StoreRunCount(int count);
    // A path in the test's temporary folder.
    std::string PathOf(const std::string& name) const;
    // A score of one page written there under `name`; its path.
    std::string Score(const std::string& name);
    // The settings file the program reads and writes.
    std::string SettingsFile() const;
    // Starts the program with `arguments` in the test's environment.
    std::unique_ptr<CProgramProcess> Run(const std::vector<std::string>& arguments,
                                         ProcessGroup group = ProcessGroup::Shared);
    // Ends the program as a session does, and expects a clean exit.
    void Quit(CProgramProcess& program) const;
    // The recent files the program wrote at its exit.
    std::vector<std::string> RecentFiles() const;

    // Runs the program on `display` (X11) from now on, and watches the
    // display's windows and drawing for the waits below.
    void UseDisplay(const VirtualDisplay& display);
    // Runs a shell command in the test's environment; its standard output.
    // An xdotool command's synced pointer moves start a pixel beside their
    // targets, so that none waits for a move that never comes.
    std::string Shell(const std::string& command) const;
    // Each visible window's name, position and size, a line each: what a
    // failure message shows of the screen.
    std::string VisibleWindows() const;
    // The first visible window whose name matches the regular expression
    // `name` (POSIX extended, any case, as xdotool's), waiting for it up to
    // kScreenTimeout; its id, empty when none came.
    std::string WaitForWindow(const std::string& name) const;
    // Waits until `window` is off the screen (a dialog closed); false when
    // it stayed for kScreenTimeout.
    bool WaitForWindowGone(const std::string& window) const;
    // The program's main window and its questions bear the program's name,
    // as the progress window that shows while a file is read does: the main
    // window is the one of them wider than half the display, a question one
    // narrower. Both wait up to kScreenTimeout; empty when none came.
    std::string WaitForMainWindow() const;
    std::string WaitForQuestion() const;
    // Gives `window` the keyboard; false when it is gone.
    bool Focus(const std::string& window) const;
    // Whether `window` is on the screen.
    bool Shown(const std::string& window) const;
    // Types `path` into the name field of the file chooser `chooser` and
    // presses Return until the chooser is gone: the field's completion, a
    // list under it, may take a Return, and a Return is pressed again only
    // after the previous one closed a window. False when the chooser stayed
    // for kScreenTimeout.
    bool ChooseFile(const std::string& chooser, const std::string& path) const;
    // Settings that make the program back a score up after every change;
    // the base path of its backups in the user's state folder (made here).
    std::string BackUpAfterEveryChange();
    // Settings that make the program back a score up after every `actions`
    // changes; nothing else is made.
    void BackUpEvery(int actions);
    // The program runs in a fresh home folder of its own, with no state
    // folder set: nothing exists under it yet. The base path its backups
    // take there.
    std::string UseFreshHome();
    // Types `key` and waits until a window that was not on the screen (a
    // menu) is; false when none came within kScreenTimeout.
    // Keys go in calls of their own: keys sent after a window command in
    // one call would reach a menu as synthetic events, which the program
    // rightly ignores.
    bool KeyOpeningAWindow(const std::string& key) const;
    // Types `key` (Escape to a dialog or a menu) and waits until a window
    // leaves the screen; false when none did within kScreenTimeout. What
    // comes next (another key, the end of the session) then never meets
    // the window still open.
    bool KeyClosingAWindow(const std::string& key) const;
    // File > Save As in `main` as "MIDI Format 1", `typed` typed as the
    // name: the type box is the chooser's last row (two steps of the wheel
    // from VOV), the name field the row above it; a question the program
    // asks on the way takes its first answer. False when no file came at
    // `written` (empty: `typed` itself).
    bool SaveAsMidiFormat1(const std::string& main, const std::string& typed,
                           const std::string& written = {}) const;
    // Takes a screenshot of the whole display into `file` (a PNG under the
    // screenshot folder, left there for a person to look at); its path.
    std::string Screenshot(const std::string& file) const;
    // Takes a screenshot into `file`, and another after each time the
    // program draws, until `shows` finds in one what the test waits for (the
    // program draws a little after it says it painted, and after a change),
    // for kScreenTimeout at most; the path of the last one.
    std::string ScreenshotShowing(const std::string& file,
                                  const std::function<bool(const std::string& shot)>& shows) const;

    // Takes a screenshot into `file` once the dialog `window` is drawn (its
    // left margin all in the dialogs' grey), and another after
    // each time the program draws until then: a dialog comes on the screen
    // before its pixels do, and until they come it shows what was there,
    // perhaps a dialog gone already. The path of the last one.
    std::string ScreenshotShowingDialog(const std::string& file, const std::string& window) const;

private:
    // The first visible window named `name` that `fits` its width, waiting
    // for it up to kScreenTimeout.
    std::string waitForWindow(const std::string& name,
                              const std::function<bool(int width)>& fits) const;

protected:
    QTemporaryDir m_Folder;
    std::vector<std::string> m_aEnvironment;
    std::unique_ptr<CXDisplayWatch> m_pDisplay;
};

// The value of `key` in xdotool's "--shell" output; -1 when missing.
int ShellValue(const std::string& output, const std::string& key);

// The greys (0..255) of a rectangle of an image file, row by row.
std::vector<int> ImageGreys(const std::string& image, int x, int y, int width, int height);

// The first and last index of the white (255) run around `at` in a line of
// greys.
std::pair<int, int> WhiteRun(const std::vector<int>& greys, int at);

// The dark pixels (below half grey) of a rectangle of a screenshot.
int InkIn(const std::string& shot, const ShotRect& rect);

// The mean red and blue (0..255) of a rectangle of a screenshot.
struct Paper {
    double red;
    double blue;
};
Paper PaperOf(const std::string& shot, const ShotRect& rect);
// The paper of a score window's scan pane is pale yellow: far less blue
// than a white page's, as red as it.
inline constexpr double kScanPaperBlue = 224;
