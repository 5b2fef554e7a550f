/*
 * Offers export, import, reset and clear of a chord library held by reference, each in a group
 * with its own button. An operation that finishes closes the dialog through done with its own
 * code, which tells the caller what happened. Export and import first ask for a path through
 * m_chooseFile, which the constructor points at AskFile; without a path the library is untouched
 * and the dialog stays open.
 */
#include "dialogs/ui/chord_library_dlg.h"

#include "dialogs/chord_library_file.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{

QPushButton* addGroup(QVBoxLayout* layout, QWidget* parent, const QString& text,
                      const QString& button, int id)
{
    // Each widget is given a Qt parent, so it is deleted with the dialog. The button alone is
    // returned, for the caller to connect.
    auto* group = new QGroupBox(parent);
    auto* row = new QHBoxLayout(group);
    auto* label = new QLabel(text, group);
    label->setWordWrap(true);
    auto* push = new QPushButton(button, group);
    push->setObjectName(QString::number(id));
    // The stretch of 1 gives the label the spare width to wrap in, while the button keeps its own
    // size.
    row->addWidget(label, 1);
    row->addWidget(push);
    layout->addWidget(group);
    return push;
}

} // namespace

CChordLibraryDlg::CChordLibraryDlg(ChordLibrary& library, QWidget* parent)
    : QDialog(parent), m_Library(library)
{
    setWindowTitle(tr("Advanced Library Management"));
    m_chooseFile = [this](bool save) { return AskFile(save, this); };
    auto* layout = new QVBoxLayout(this);
    QPushButton* exportButton =
        addGroup(layout, this, tr("This operation will save library on disk."),
                 tr("&Export Library..."), 1024);
    QPushButton* importButton = addGroup(
        layout, this,
        tr("This operation will load library from disk. All data from active library will be "
           "overwritten."),
        tr("&Import Library..."), 1025);
    QPushButton* reset = addGroup(
        layout, this,
        tr("This operation will reset all library data to default. Your changes will be lost."),
        tr("&Reset to Default"), 1026);
    QPushButton* clear =
        addGroup(layout, this,
                 tr("This operation will clear all library data. Your changes will "
                    "be lost."),
                 tr("&Clear All Chords"), 1027);
    auto* close = new QPushButton(tr("Close"), this);
    close->setObjectName("1");
    layout->addWidget(close, 0, Qt::AlignRight);
    connect(exportButton, &QPushButton::clicked, this, [this] { exportLibrary(); });
    connect(importButton, &QPushButton::clicked, this, [this] { importLibrary(); });
    connect(reset, &QPushButton::clicked, this, [this] {
        // The library is changed before done is called, so the caller finds the built-in chords in
        // place when the dialog returns. Clearing follows the same order.
        m_Library.LoadBuiltInChords();
        done(kReset);
    });
    connect(clear, &QPushButton::clicked, this, [this] {
        m_Library.ClearChords();
        done(kCleared);
    });
    connect(close, &QPushButton::clicked, this, [this] { done(kClosed); });
}

std::optional<std::filesystem::path> CChordLibraryDlg::AskFile(bool save, QWidget* parent)
{
    QFileDialog dialog(parent);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Export may name a file that does not exist yet; import accepts only one that does.
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilter(tr("Guitar Chord Library (*.gcl)"));
    // "*.gcl" also finds "ORVANTA.GCL".
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
    // A name typed without an extension gets this one: "songs" becomes "songs.GCL".
    dialog.setDefaultSuffix("GCL");
    // Qt's own dialog is used; a native one need not follow the case rule set above.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::ReadOnly, false);
    // A cancelled dialog and an empty selection both come back as no path, so callers have one
    // case to test.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return std::filesystem::path(dialog.selectedFiles().front().toStdString());
}

void CChordLibraryDlg::exportLibrary()
{
    // The argument true asks for the save form of the file dialog; importLibrary passes false for
    // the open form.
    const auto path = m_chooseFile(true);
    if (!path)
        return;
    ExportChordFile(m_Library, *path);
    done(kExported);
}

void CChordLibraryDlg::importLibrary()
{
    const auto path = m_chooseFile(false);
    if (!path)
        return;
    // A damaged file was named in a message; the dialog stays open for
    // another choice and the library is as it was.
    if (ImportChordFile(m_Library, *path))
        done(kImported);
}
