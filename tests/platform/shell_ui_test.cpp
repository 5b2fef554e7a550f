// The menu that holds a command, and files and addresses handed to the
// desktop.

#include "platform/menu_search.h"
#include "platform/shell_open.h"

#include <QAction>
#include <QDesktopServices>
#include <QEventLoop>
#include <QMenu>
#include <QTemporaryDir>
#include <QUrl>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>

namespace
{

// The id travels in the action's data, which the search compares; the text plays no part in the
// expected results. The menu owns the action it returns.
QAction* addCommand(QMenu& menu, const char* text, int id)
{
    QAction* action = menu.addAction(QString::fromLatin1(text));
    action->setData(id);
    return action;
}

// Takes the URLs the desktop would open.
class CUrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> m_aUrls;
public slots:
    // Has to be a slot, because setUrlHandler is given its name as text and Qt finds it through
    // the meta-object.
    void open(const QUrl& url) { m_aUrls.append(url); }
};

} // namespace

TEST(MenuSearch, DepthFirstInItemOrder)
{
    QMenu file;
    addCommand(file, "New", 57600);
    QMenu* recent = file.addMenu(QStringLiteral("Recent"));
    addCommand(*recent, "One", 57616);
    QMenu* deeper = recent->addMenu(QStringLiteral("More"));
    addCommand(*deeper, "Two", 57617);
    file.addSeparator();
    addCommand(file, "Exit", 57665);
    // Added last but found first: Recent stands before Exit in the file menu, and the search goes
    // down into Recent and More before it moves on. The position in the tree decides, not the time
    // of adding.
    addCommand(*deeper, "Exit again", 57665);

    EXPECT_EQ(platform::FindMenuContaining(&file, 57600), &file);
    EXPECT_EQ(platform::FindMenuContaining(&file, 57616), recent);
    EXPECT_EQ(platform::FindMenuContaining(&file, 57617), deeper);
    EXPECT_EQ(platform::FindMenuContaining(&file, 57665), deeper) << "the first in item order";
    // A separator has no data, and an empty QVariant reads as the integer 0, so an unguarded
    // comparison would match it for id 0.
    EXPECT_EQ(platform::FindMenuContaining(&file, 0), nullptr) << "separators never match";
    EXPECT_EQ(platform::FindMenuContaining(&file, 1234), nullptr);
    EXPECT_EQ(platform::FindMenuContaining(nullptr, 57600), nullptr);
    QMenu empty;
    EXPECT_EQ(platform::FindMenuContaining(&empty, 57600), nullptr);
}

TEST(ShellOpen, FilesAndAddressesGoToTheDesktop)
{
    CUrlRecorder recorder;
    // With a handler set for the scheme, Qt calls the recorder instead of starting a program.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "open");
    EXPECT_TRUE(platform::RunWithShell("/tmp/help/index.html"));
    EXPECT_TRUE(platform::RunWithShell("https://example.org/support"));
    // The empty address must also leave no URL behind; the count of two below covers that.
    EXPECT_FALSE(platform::RunWithShell(""));
    // Handlers hold for the whole process and point at a local object, so they go before the
    // ASSERT, which could leave the test early.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    ASSERT_EQ(recorder.m_aUrls.size(), 2);
    EXPECT_EQ(recorder.m_aUrls[0], QUrl::fromLocalFile(QStringLiteral("/tmp/help/index.html")));
    EXPECT_EQ(recorder.m_aUrls[1].host(), QStringLiteral("example.org"));
}

// A web page goes to the desktop's opener, xdg-open (here one of the test's
// own, first on the path, that notes the address and answers as told); what
// it answers comes back once it has ended: the browser took the page, none
// is set up (its code 3), or something else failed.
TEST(ShellOpen, AWebPageSaysWhetherABrowserTookIt)
{
    struct Row {
        const char* name;
        int exitCode;
        platform::OpenResult result;
    };
    const Row rows[] = {
        {"a browser took it", 0, platform::OpenResult::Opened},
        {"no browser is set up", 3, platform::OpenResult::NoProgram},
        {"the browser failed", 4, platform::OpenResult::Failed},
    };
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string asked = folder.filePath(QStringLiteral("asked")).toStdString();
    const std::string opener = folder.filePath(QStringLiteral("xdg-open")).toStdString();
    // Copied into a string before setenv, which may invalidate the pointer getenv returned.
    const std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    ::setenv("PATH", (folder.path().toStdString() + ":" + path).c_str(), 1);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The script stores its first argument in the asked file and ends with the row's code. The
        // unnamed stream closes with the statement, so the script is complete and no longer open
        // for writing when it is run.
        std::ofstream(opener) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << asked << "'\nexit "
                              << row.exitCode << "\n";
        // A newly created file has no execute permission, and the opener could not be started
        // without it.
        ASSERT_EQ(::chmod(opener.c_str(), 0755), 0);
        // Stays empty until the answer comes, which tells an early answer from a pending one.
        std::optional<platform::OpenResult> result;
        QEventLoop loop;
        platform::OpenWithDesktop("https://example.org/help/", [&](platform::OpenResult answer) {
            result = answer;
            loop.quit();
        });
        // The answer may come before OpenWithDesktop returns. A quit sent to a loop that is not
        // yet running is lost, so exec would then wait with nothing left to end it.
        if (!result)
            loop.exec();
        EXPECT_EQ(result, row.result);
        std::string address;
        // The script writes no line feed, so getline reads up to the end of the file and the
        // address must match in full.
        std::getline(std::ifstream(asked), address);
        EXPECT_EQ(address, "https://example.org/help/");
    }
    ::setenv("PATH", path.c_str(), 1);
}

#include "shell_ui_test.moc"
