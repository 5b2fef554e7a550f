/*
 * Puts the application's questions to the user through Qt's file dialogs and the program's message
 * boxes. A cancelled file or folder question comes back as an empty optional, which keeps it apart
 * from a choice. The caller counts filter rows from 1 while Qt's list counts from 0, and
 * ChooseFiles converts in both directions.
 */
#include "app/qt_user_dialogs.h"

#include "app/main_window.h"
#include "app/msg_box_ex.h"
#include "platform/string_table.h"

#include <QDir>
#include <QFileDialog>
#include <QStringList>

std::string QtNameFilter(const FileFilter& filter)
{
    std::string patterns = filter.patterns;
    for (char& c : patterns) {
        if (c == ';')
            c = ' ';
    }
    const std::string suffix = "(" + patterns + ")";
    // The size test comes first because the unsigned subtraction would wrap for a name shorter
    // than the suffix. "MIDI" with "*.mid;*.midi" becomes "MIDI (*.mid *.midi)"; a name already
    // ending that way is returned unchanged.
    if (filter.name.size() >= suffix.size() &&
        filter.name.compare(filter.name.size() - suffix.size(), suffix.size(), suffix) == 0)
        return filter.name;
    return filter.name + " " + suffix;
}

namespace
{

// The extension a filter's first pattern gives ("*.mid" gives "mid"); empty
// for a pattern of every file or none.
QString patternExtension(const FileFilter& filter)
{
    // Without a ';' find gives npos, and substr then takes the whole text.
    const std::string first = filter.patterns.substr(0, filter.patterns.find(';'));
    if (first.size() < 3 || first.compare(0, 2, "*.") != 0 || first == "*.*")
        return {};
    return QString::fromStdString(first.substr(2));
}

} // namespace

std::optional<FileDialogAnswer> CQtUserDialogs::ChooseFiles(const FileDialogRequest& request)
{
    QFileDialog dialog(GetMainWindow(), QString::fromStdString(request.title),
                       QString::fromStdString(request.folder));
    dialog.setAcceptMode(request.bSave ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.bSave       ? QFileDialog::AnyFile
                       : request.bMultiple ? QFileDialog::ExistingFiles
                                           : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::ReadOnly, false);
    QStringList filters;
    for (const FileFilter& filter : request.filters)
        filters << QString::fromStdString(QtNameFilter(filter));
    dialog.setNameFilters(filters);
    // Row 1 selects filters[0]. An index outside the list leaves the selection to the dialog.
    if (request.nFilterIndex >= 1 && request.nFilterIndex <= filters.size())
        dialog.selectNameFilter(filters[request.nFilterIndex - 1]);
    dialog.setDefaultSuffix(QString::fromStdString(request.defaultExtension));
    // A name typed without an extension takes the type chosen in the
    // chooser, so that its question before replacing a file names the file
    // that is written.
    if (request.bSave && !request.defaultExtension.empty()) {
        // Rows of `filters` and `request.filters` correspond because the loop above built one from
        // the other in order. The captured references stay valid since the dialog runs and ends
        // inside this function.
        const auto followFilter = [&](const QString& chosen) {
            const qsizetype row = filters.indexOf(chosen);
            if (row < 0 || row >= static_cast<qsizetype>(request.filters.size()))
                return;
            const QString extension =
                patternExtension(request.filters[static_cast<std::size_t>(row)]);
            dialog.setDefaultSuffix(
                extension.isEmpty() ? QString::fromStdString(request.defaultExtension) : extension);
        };
        // Connected after the first filter was selected, so the request's own default extension
        // holds until the user picks another type.
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, followFilter);
    }
    if (!request.fileName.empty())
        dialog.selectFile(QString::fromStdString(request.fileName));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    FileDialogAnswer answer;
    for (const QString& file : dialog.selectedFiles())
        answer.files.push_back(QDir::toNativeSeparators(file).toStdString());
    // A filter that is not found gives -1 + 1 = 0, and the request's own index is then returned
    // instead.
    answer.nFilterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
    if (answer.nFilterIndex < 1)
        answer.nFilterIndex = request.nFilterIndex;
    return answer;
}

// Any answer other than OK counts as IDCANCEL. `checked` takes the box's state in both cases, so a
// caller that wants it only on OK must test the answer first.
int CQtUserDialogs::AskWithCheckBox(const std::string& text, int checkTextId, bool& checked)
{
    int check = checked ? 1 : 0;
    const int answer = MsgBoxExText(IDS_APP_TITLE, text, checkTextId, MB_OKCANCEL, &check);
    checked = check != 0;
    return answer == IDOK ? IDOK : IDCANCEL;
}

int CQtUserDialogs::AskTwoButtons(int captionId, const std::string& text, int button1Id,
                                  int button2Id)
{
    return CMsgBoxEx::AskTwoButtons(captionId, text, button1Id, button2Id);
}

std::optional<std::string> CQtUserDialogs::BrowseForFolder(int titleId, const std::string& start)
{
    const QString folder = QFileDialog::getExistingDirectory(
        GetMainWindow(), QString::fromUtf8(platform::LoadString(titleId)),
        QString::fromStdString(start));
    // Qt returns an empty string when the user cancels.
    if (folder.isEmpty())
        return std::nullopt;
    return folder.toStdString();
}
