#include "shell_open.h"

#include "wait_cursor.h"

#include <QDesktopServices>
#include <QDir>
#include <QUrl>

namespace platform
{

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
