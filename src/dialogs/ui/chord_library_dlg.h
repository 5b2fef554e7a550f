#pragma once
// CChordLibraryDlg: "Advanced Library Management": export the library to a
// ".GCL" file, import one, reset it to the built-in chords or empty it.
// Each action ends the dialog at once with its code, so that the chord
// symbol dialog refreshes and marks its library changed.

#include "dialogs/chord_library.h"

#include <QDialog>
#include <filesystem>
#include <functional>
#include <optional>

class CChordLibraryDlg : public QDialog
{
public:
    enum Result { kClosed = 0, kExported = 1, kImported = 2, kReset = 3, kCleared = 4 };

    CChordLibraryDlg(ChordLibrary& library, QWidget* parent);

    // The file chooser: Save As (true) or Open; none when cancelled. The
    // file dialogs by default; tests answer by script.
    std::function<std::optional<std::filesystem::path>(bool save)> m_chooseFile;

    // The file dialogs with the library filter, matched without case, and
    // the default suffix ".GCL".
    static std::optional<std::filesystem::path> AskFile(bool save, QWidget* parent);

private:
    void exportLibrary();
    void importLibrary();

    ChordLibrary& m_Library;
};
