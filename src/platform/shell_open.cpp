#include "shell_open.h"

#include "wait_cursor.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <memory>
#include <utility>

namespace
{

// The freedesktop opener of files and addresses, and its exit code for "a
// required tool could not be found": no browser is set up.
constexpr const char* kWebOpener = "xdg-open";
constexpr int kOpenerFoundNoTool = 3;

} // namespace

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

void OpenWebPage(const std::string& address, std::function<void(WebPageResult)> done)
{
    const QString opener = QStandardPaths::findExecutable(QString::fromLatin1(kWebOpener));
    if (opener.isEmpty()) {
        done(RunWithShell(address) ? WebPageResult::Opened : WebPageResult::NoOpener);
        return;
    }
    // The process object lives until the opener ends; one still running
    // when the program ends goes with the application.
    auto* process = new QProcess(QCoreApplication::instance());
    process->setProgram(opener);
    process->setArguments({QString::fromStdString(address)});
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    auto report = std::make_shared<std::function<void(WebPageResult)>>(std::move(done));
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, report](QProcess::ProcessError error) {
                         if (error != QProcess::FailedToStart || !*report)
                             return;
                         std::exchange(*report, nullptr)(WebPageResult::Failed);
                         process->deleteLater();
                     });
    QObject::connect(process, &QProcess::finished, process,
                     [process, report](int code, QProcess::ExitStatus status) {
                         if (*report) {
                             const WebPageResult result =
                                 status == QProcess::NormalExit && code == 0 ? WebPageResult::Opened
                                 : status == QProcess::NormalExit && code == kOpenerFoundNoTool
                                     ? WebPageResult::NoBrowser
                                     : WebPageResult::Failed;
                             std::exchange(*report, nullptr)(result);
                         }
                         process->deleteLater();
                     });
    const CWaitCursor wait;
    process->start();
}

} // namespace platform
