#pragma once
// The real program as a person meets it, for tests that start it: a
// temporary home of its own (settings, data, runtime folder), an X display
// of the test's own (Xvfb), and what such tests look at: windows found with
// xdotool and greys read from screenshots taken with ImageMagick.

#include "program_process.h"

#include <QTemporaryDir>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

// Generous: the program is built with the sanitizers, and CI machines are
// slow; a wait ends as soon as what it waits for happens.
inline constexpr std::chrono::seconds kProgramStartTimeout{120};
inline constexpr std::chrono::seconds kProgramExitTimeout{60};

// An X display of its own for a test: Xvfb with a black root window, ended
// with the object.
class VirtualDisplay
{
public:
    VirtualDisplay();
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // ":n", empty when the server did not start.
    const std::string& Name() const { return m_strName; }

    static constexpr int kWidth = 1280;
    static constexpr int kHeight = 800;

private:
    CProgramProcess m_Server;
    std::string m_strName;
};

// The fixture of the program's tests: every folder the program finds
// through the environment lies in the test's own temporary folder, and the
// program runs on Qt's offscreen platform until `UseDisplay` gives it a
// screen.
class ProgramTest : public ::testing::Test
{
protected:
    void SetUp() override;

    // A path in the test's temporary folder.
    std::string PathOf(const std::string& name) const;
    // A score of one page written there under `name`; its path.
    std::string Score(const std::string& name);
    // The settings file the program reads and writes.
    std::string SettingsFile() const;
    // Starts the program with `arguments` in the test's environment.
    std::unique_ptr<CProgramProcess> Run(const std::vector<std::string>& arguments);
    // Ends the program as a session does, and expects a clean exit.
    static void Quit(CProgramProcess& program);
    // The recent files the program wrote at its exit.
    std::vector<std::string> RecentFiles() const;

    // Runs the program on `display` (X11) from now on.
    void UseDisplay(const VirtualDisplay& display);
    // Runs a shell command in the test's environment; its standard output.
    std::string Shell(const std::string& command) const;
    // The first visible window whose name matches the regular expression
    // `name`, waiting for it up to a minute; empty when none came.
    std::string WaitForWindow(const std::string& name) const;
    // Settings that make the program back a score up after every change;
    // the base path of its backups in the user's state folder (made here).
    std::string BackUpAfterEveryChange();
    // Types `key` and waits until a new window (a menu) is on the screen.
    // Keys go in calls of their own: keys sent after a window command in
    // one call would reach a menu as synthetic events, which the program
    // rightly ignores.
    void KeyOpeningAWindow(const std::string& key) const;
    // Takes a screenshot of the whole display into `file` (a PNG under the
    // screenshot folder, left there for a person to look at); its path.
    std::string Screenshot(const std::string& file) const;

    QTemporaryDir m_Folder;
    std::vector<std::string> m_aEnvironment;
};

// The value of `key` in xdotool's "--shell" output; -1 when missing.
int ShellValue(const std::string& output, const std::string& key);

// The greys (0..255) of a rectangle of an image file, row by row.
std::vector<int> ImageGreys(const std::string& image, int x, int y, int width, int height);
