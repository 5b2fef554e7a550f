// The save dialog of MIDI files: what it shows for a request, and what it
// answers when the user saves or cancels.

#include "midi/playback/qt_save_file_dialog.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace
{

// Two pairs of filters share a pattern, so the pattern alone can't tell the formats apart and the
// index has to. The last name lacks its pattern, which the dialog is expected to add.
SaveFileRequest midiRequest(const QString& folder)
{
    SaveFileRequest request;
    request.strTitle = "Save As";
    request.aFilters = {{"MIDI Format 0 (*.mid)", "*.mid"},
                        {"MIDI Format 1 (*.mid)", "*.mid"},
                        {"RIFF MIDI Format 0 (*.rmi)", "*.rmi"},
                        {"RIFF MIDI Format 1", "*.rmi"}};
    request.nFilterIndex = 3;
    request.strFileName = "Song";
    request.strFolder = folder.toStdString();
    return request;
}

// Answers the next modal dialog once the event loop runs.
void answerNextDialog(bool save)
{
    // Asking blocks in the dialog's own event loop, so the answer is queued beforehand; the timer
    // fires once that loop runs and the dialog is the active modal widget.
    QTimer::singleShot(0, [save] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        if (save)
            QMetaObject::invokeMethod(dialog, "accept"); // the button's own slot
        else
            dialog->reject();
    });
}

} // namespace

TEST(QtSaveFileDialogTest, ShowsTheRequest)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::unique_ptr<QFileDialog> dialog =
        MakeSaveFileDialog(midiRequest(folder.path()), nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Save As");
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog->nameFilters(),
              (QStringList{"MIDI Format 0 (*.mid)", "MIDI Format 1 (*.mid)",
                           "RIFF MIDI Format 0 (*.rmi)", "RIFF MIDI Format 1 (*.rmi)"}));
    // The filter index counts from 1, so the request's 3 is the third name.
    EXPECT_EQ(dialog->selectedNameFilter(), "RIFF MIDI Format 0 (*.rmi)");
    // Canonical paths are compared because the temporary folder may be reached through a symbolic
    // link.
    EXPECT_EQ(QDir(dialog->directory()).canonicalPath(), QDir(folder.path()).canonicalPath());
    EXPECT_TRUE(dialog->defaultSuffix().isEmpty()) << "the document adds the extension";
    EXPECT_FALSE(dialog->testOption(QFileDialog::DontConfirmOverwrite));

    dialog->selectNameFilter("MIDI Format 1 (*.mid)");
    const SaveFileChoice choice = SaveFileChoiceOf(*dialog);
    // The second filter has the same pattern as the first, so 2 shows that the choice is told by
    // the filter's full name.
    EXPECT_EQ(choice.nFilterIndex, 2);
    EXPECT_EQ(QDir(QString::fromStdString(choice.strPath)).dirName(), "Song");
}

TEST(QtSaveFileDialogTest, AnswersTheChoiceOrNothing)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    CQtSaveFileDialog asker(nullptr);
    answerNextDialog(true);
    const std::optional<SaveFileChoice> saved = asker.Ask(midiRequest(folder.path()));
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->nFilterIndex, 3);
    // The path comes back without ".mid" or ".rmi", although a filter was selected.
    EXPECT_EQ(QString::fromStdString(saved->strPath),
              QDir(folder.path()).canonicalPath() + "/Song");

    // Rejecting the dialog must give no choice at all, not one with an empty path.
    answerNextDialog(false);
    EXPECT_FALSE(asker.Ask(midiRequest(folder.path())).has_value());
}
