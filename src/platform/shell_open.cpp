#include "shell_open.h"

#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QUrl>

namespace platform
{
namespace
{

// The wait cursor for the life of the scope.
class CWaitCursor
{
public:
    CWaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CWaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};

} // namespace

bool RunWithShell(const std::string& fileOrAddress)
{
    const QString text = QString::fromStdString(fileOrAddress);
    const QUrl url = QUrl::fromUserInput(text, QDir::currentPath(), QUrl::AssumeLocalFile);
    if (!url.isValid() || text.isEmpty())
        return false;
    const CWaitCursor wait;
    return QDesktopServices::openUrl(url);
}

} // namespace platform
