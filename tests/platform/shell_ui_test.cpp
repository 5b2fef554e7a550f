// The menu that holds a command, and files and addresses handed to the
// desktop.

#include "platform/menu_search.h"
#include "platform/shell_open.h"

#include <QAction>
#include <QDesktopServices>
#include <QMenu>
#include <QUrl>
#include <gtest/gtest.h>

namespace
{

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
    addCommand(*deeper, "Exit again", 57665);

    EXPECT_EQ(platform::FindMenuContaining(&file, 57600), &file);
    EXPECT_EQ(platform::FindMenuContaining(&file, 57616), recent);
    EXPECT_EQ(platform::FindMenuContaining(&file, 57617), deeper);
    EXPECT_EQ(platform::FindMenuContaining(&file, 57665), deeper) << "the first in item order";
    EXPECT_EQ(platform::FindMenuContaining(&file, 0), nullptr) << "separators never match";
    EXPECT_EQ(platform::FindMenuContaining(&file, 1234), nullptr);
    EXPECT_EQ(platform::FindMenuContaining(nullptr, 57600), nullptr);
    QMenu empty;
    EXPECT_EQ(platform::FindMenuContaining(&empty, 57600), nullptr);
}

TEST(ShellOpen, FilesAndAddressesGoToTheDesktop)
{
    CUrlRecorder recorder;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "open");
    EXPECT_TRUE(platform::RunWithShell("/tmp/help/index.html"));
    EXPECT_TRUE(platform::RunWithShell("https://example.org/support"));
    EXPECT_FALSE(platform::RunWithShell(""));
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    ASSERT_EQ(recorder.m_aUrls.size(), 2);
    EXPECT_EQ(recorder.m_aUrls[0], QUrl::fromLocalFile(QStringLiteral("/tmp/help/index.html")));
    EXPECT_EQ(recorder.m_aUrls[1].host(), QStringLiteral("example.org"));
}

#include "shell_ui_test.moc"
