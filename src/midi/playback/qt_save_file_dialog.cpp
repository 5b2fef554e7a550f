/*
 * Turns a SaveFileRequest into a QFileDialog and the dialog's state back into a SaveFileChoice.
 * Ask runs the dialog modally between the two steps and owns it until it returns.
 */
#include "midi/playback/qt_save_file_dialog.h"

#include <QFileDialog>
#include <QStringList>

std::unique_ptr<QFileDialog> MakeSaveFileDialog(const SaveFileRequest& request, QWidget* parent)
{
    auto dialog = std::make_unique<QFileDialog>(parent, QString::fromStdString(request.strTitle));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    QStringList filters;
    for (const auto& [text, pattern] : request.aFilters) {
        const QString shown = QString::fromStdString(text);
        // "MIDI files" with "*.mid" becomes "MIDI files (*.mid)"; a text that already contains its
        // pattern stays as it is.
        const QString wildcard = QString::fromStdString(pattern);
        // The dialog reads the patterns from the brackets of the text.
        filters << (shown.contains(wildcard) ? shown : shown + " (" + wildcard + ")");
    }
    dialog->setNameFilters(filters);
    // The index counts from 1; one outside the list leaves the dialog's own selection.
    if (request.nFilterIndex >= 1 && request.nFilterIndex <= filters.size())
        dialog->selectNameFilter(filters[request.nFilterIndex - 1]);
    if (!request.strFolder.empty())
        dialog->setDirectory(QString::fromStdString(request.strFolder));
    dialog->selectFile(QString::fromStdString(request.strFileName));
    return dialog;
}

SaveFileChoice SaveFileChoiceOf(const QFileDialog& dialog)
{
    SaveFileChoice choice;
    const QStringList files = dialog.selectedFiles();
    if (!files.isEmpty())
        choice.strPath = files.first().toStdString();
    // indexOf gives -1 for a filter not in the list, so the index is then 0. Of two filters with
    // equal text the first is reported.
    choice.nFilterIndex =
        static_cast<int>(dialog.nameFilters().indexOf(dialog.selectedNameFilter())) + 1;
    return choice;
}

std::optional<SaveFileChoice> CQtSaveFileDialog::Ask(const SaveFileRequest& request)
{
    const std::unique_ptr<QFileDialog> dialog = MakeSaveFileDialog(request, m_pParent);
    if (dialog->exec() != QDialog::Accepted)
        return std::nullopt;
    return SaveFileChoiceOf(*dialog);
}
