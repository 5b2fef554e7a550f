/*
 * Hands files and web addresses to the desktop, either through Qt within the call or through an
 * opener process that reports later. OpenWithDesktop looks for the opener first and falls back to
 * RunWithShell when there is none. Otherwise two handlers on the process share one callback, and
 * the one that reports empties it.
 */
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
// required tool could not be found": no browser or viewer is set up.
constexpr const char* kWebOpener = "xdg-open";
constexpr int kOpenerFoundNoTool = 3;

} // namespace

namespace platform
{

bool RunWithShell(const std::string& fileOrAddress)
{
    const QString text = QString::fromStdString(fileOrAddress);
    // A text without a scheme is taken as a local path, relative to the current folder, and not
    // guessed to be a web host.
    const QUrl url = QUrl::fromUserInput(text, QDir::currentPath(), QUrl::AssumeLocalFile);
    if (!url.isValid() || text.isEmpty())
        return false;
    const CWaitCursor wait;
    return QDesktopServices::openUrl(url);
}

void OpenWithDesktop(const std::string& fileOrAddress, std::function<void(OpenResult)> done)
{
    const QString opener = QStandardPaths::findExecutable(QString::fromLatin1(kWebOpener));
    if (opener.isEmpty()) {
        done(RunWithShell(fileOrAddress) ? OpenResult::Opened : OpenResult::NoOpener);
        return;
    }
    // The process object lives until the opener ends; one still running
    // when the program ends goes with the application.
    auto* process = new QProcess(QCoreApplication::instance());
    process->setProgram(opener);
    process->setArguments({QString::fromStdString(fileOrAddress)});
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    auto report = std::make_shared<std::function<void(OpenResult)>>(std::move(done));
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process, report](QProcess::ProcessError error) {
                         // A process that failed to start never emits finished, so it is reported
                         // here; other errors, such as a crash, are left to the handler below.
                         if (error != QProcess::FailedToStart || !*report)
                             return;
                         std::exchange(*report, nullptr)(OpenResult::Failed);
                         process->deleteLater();
                     });
    QObject::connect(process, &QProcess::finished, process,
                     [process, report](int code, QProcess::ExitStatus status) {
                         if (*report) {
                             // Exit code 0 gives Opened, 3 gives NoProgram and 4 gives Failed; a
                             // crash gives Failed whatever its code.
                             const OpenResult result =
                                 status == QProcess::NormalExit && code == 0 ? OpenResult::Opened
                                 : status == QProcess::NormalExit && code == kOpenerFoundNoTool
                                     ? OpenResult::NoProgram
                                     : OpenResult::Failed;
                             std::exchange(*report, nullptr)(result);
                         }
                         process->deleteLater();
                     });
    const CWaitCursor wait;
    process->start();
}

} // namespace platform
