// The Help menu's web pages and the manual in the running program. The
// desktop's opener of web pages (xdg-open) is one of the test's own, first on
// the path: it notes the address it is given and answers as the test says, as
// the real one answers when a browser took the page (0) or none is set up (3).

#include "folder_watch.h"
#include "program_window.h"

#include <QString>
#include <QUrl>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

namespace
{

using HelpWindow = ProgramTest;

std::string firstLine(const std::string& path)
{
    std::string line;
    std::ifstream file(path);
    std::getline(file, line);
    return line;
}

} // namespace

// Help > Online Help with no browser set up: a message says which page could
// not be opened and why, and Escape closes it. Help > Check for Updates with
// a browser hands the browser its page, and Help > Help Topics the manual;
// Help > Orvanta Manual (pdf) > On My Computer hands the desktop the printed
// manual beside the program.
TEST_F(HelpWindow, AWebPageGoesToTheBrowserOrAMessageSaysWhyNot)
{
    const VirtualDisplay display;
    ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
    UseDisplay(display);
    const std::string bin = PathOf("bin");
    std::filesystem::create_directories(bin);
    const std::string asked = bin + "/asked";
    const std::string answer = bin + "/answer";
    const std::string opener = bin + "/xdg-open";
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$1\" > '" << asked << ".new'\nmv '"
                          << asked << ".new' '" << asked << "'\nexit $(cat '" << answer << "')\n";
    ASSERT_EQ(::chmod(opener.c_str(), 0755), 0);
    const char* path = std::getenv("PATH");
    m_aEnvironment.push_back("PATH=" + bin + ":" + (path != nullptr ? path : "/usr/bin:/bin"));

    const auto running = Run({});
    const std::string main = WaitForMainWindow();
    ASSERT_FALSE(main.empty());

    std::ofstream(answer) << "3\n";
    ASSERT_TRUE(Focus(main));
    ASSERT_TRUE(KeyOpeningAWindow("alt+h")) << "no menu after alt+h";
    // The menu, a narrow window of the program's name, is waited out first:
    // still on the display, it would be taken for the message.
    ASSERT_TRUE(KeyClosingAWindow("o")) << "the Help menu stayed after o";
    const std::string message = WaitForQuestion();
    ASSERT_FALSE(message.empty()) << "Online Help without a browser said nothing";
    ScreenshotShowingDialog("help_no_browser.png", message);
    EXPECT_EQ(firstLine(asked), "https://orvanta.org/help/");
    ASSERT_TRUE(Focus(message));
    EXPECT_TRUE(KeyClosingAWindow("Escape")) << "Escape left the message open";

    std::filesystem::remove(asked);
    std::ofstream(answer) << "0\n";
    ASSERT_TRUE(Focus(main));
    ASSERT_TRUE(KeyOpeningAWindow("alt+h")) << "no menu after alt+h";
    Shell("xdotool key u");
    EXPECT_TRUE(WaitForFolderChange(bin, kScreenTimeout, [&] {
        return firstLine(asked) == "https://orvanta.org/updates/";
    })) << "Check for Updates gave the browser no page";
    Screenshot("help_updates_opened.png");

    // Help > Help Topics gives the browser the manual beside the program.
    std::filesystem::remove(asked);
    ASSERT_TRUE(Focus(main));
    ASSERT_TRUE(KeyOpeningAWindow("alt+h")) << "no menu after alt+h";
    Shell("xdotool key t");
    EXPECT_TRUE(WaitForFolderChange(bin, kScreenTimeout, [&] { return !firstLine(asked).empty(); }))
        << "Help Topics gave the browser no page";
    const std::string manual = firstLine(asked);
    const std::string scheme = "file://";
    ASSERT_EQ(manual.rfind(scheme, 0), 0u) << manual;
    EXPECT_TRUE(manual.ends_with("/manual/index.html")) << manual;
    EXPECT_TRUE(std::filesystem::exists(manual.substr(scheme.size()))) << manual;
    Screenshot("help_manual_opened.png");

    // Help > Orvanta Manual (pdf) > On My Computer gives the desktop the
    // printed manual beside the program, not a file chooser to look for one.
    std::filesystem::remove(asked);
    ASSERT_TRUE(Focus(main));
    ASSERT_TRUE(KeyOpeningAWindow("alt+h")) << "no menu after alt+h";
    ASSERT_TRUE(KeyOpeningAWindow("m")) << "no Orvanta Manual menu after m";
    Shell("xdotool key c");
    EXPECT_TRUE(WaitForFolderChange(bin, kScreenTimeout, [&] { return !firstLine(asked).empty(); }))
        << "On My Computer gave the desktop no manual; the screen shows:\n" << VisibleWindows();
    const std::string printed =
        QUrl::fromUserInput(QString::fromStdString(firstLine(asked))).toLocalFile().toStdString();
    EXPECT_TRUE(printed.ends_with("/Using Orvanta 3.pdf")) << printed;
    std::string magic(5, '\0');
    std::ifstream(printed, std::ios::binary).read(magic.data(), 5);
    EXPECT_EQ(magic, "%PDF-") << printed << " is no PDF file";
    Screenshot("help_printed_manual_opened.png");
    Quit(*running);
}
