/*
 * Asks Qt for the documents folder and accepts it only if it is an existing directory; either
 * result is returned with native separators.
 */
#include "platform/user_folders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace platform
{

std::string UserDocumentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return QDir::toNativeSeparators(documents).toStdString();
    return QDir::toNativeSeparators(QDir::homePath()).toStdString();
}

} // namespace platform
