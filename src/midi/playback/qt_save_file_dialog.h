#pragma once
// The save dialog of MIDI files over QFileDialog: titled as asked, the
// filters listed with the one asked for chosen, the proposed name in the
// proposed folder, no extension added by the dialog, and a file that exists
// confirmed before it is replaced.

#include "midi/playback/save_file_dialog.h"

#include <memory>

class QFileDialog;
class QWidget;

// The dialog for `request`, not yet shown.
std::unique_ptr<QFileDialog> MakeSaveFileDialog(const SaveFileRequest& request, QWidget* parent);
// The path and the filter (from 1) a dialog holds.
SaveFileChoice SaveFileChoiceOf(const QFileDialog& dialog);

class CQtSaveFileDialog : public ISaveFileDialog
{
public:
    // The dialog is owned by `parent` (the main window) while it shows.
    explicit CQtSaveFileDialog(QWidget* parent) : m_pParent(parent) {}
    std::optional<SaveFileChoice> Ask(const SaveFileRequest& request) override;

private:
    QWidget* m_pParent;
};
