#pragma once
// CChordSymbolDlg: the "Guitar Chord" dialog. The upper panel builds the
// chord label; the Library panel browses the chord library for the
// diagrams with this label, adds, changes, deletes, reorders and marks
// chords, opens the chord editor and the library management, and sets the
// scale and tonality form of all chord symbols. It works on its own copy of
// the chord; the caller takes the result on OK. The library is read anew at
// every opening and written back at closing when it was changed, Cancel
// included.

#include "dialogs/chord_library.h"
#include "dialogs/chord_symbol.h"
#include "store/records/mark_records.h"

#include <QDialog>

class CChordLabelPanel;
class CChordPreview;
class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;

// A chord symbol as the dialog edits it: the record with the display flags
// and scale all chord symbols share.
struct ChordSymbolChoice {
    ChordDiagramRecord m_Record{};
    int m_nFlags = kChordDefaultFlags;
    int m_nScale = kChordDefaultScale;
};

class CChordSymbolDlg : public QDialog
{
public:
    // Opens the chord editor on the current library chord at once.
    static constexpr int kStartChange = 1024;

    CChordSymbolDlg(const ChordSymbolChoice& start, QWidget* parent, int startCommand = -1);

    // The working chord, flags and scale.
    const ChordSymbolChoice& Choice() const { return m_Choice; }
    ChordLibrary& Library() { return m_Library; }
    int Index() const { return m_nIndex; }
    // Loads the library when it is still empty (the caller may have loaded
    // it), then shows the working chord's place in it.
    void Initialise();

    // The library's entry points, as the buttons reach them.
    void Add();
    void Change();
    void Delete();
    void Reorder();
    void SetPrimaryMark(bool primary);
    void ManageFiles();
    void SelectIndex(int index);
    // Copies library chord `index` into the working chord (dialog lookup).
    void TakeLibraryChord(int index);

    CChordLabelPanel* Label() const { return m_pLabel; }
    CChordPreview* Preview() const { return m_pPreview; }
    QPushButton* Button(int id) const;
    QLabel* Variants() const { return m_pVariants; }
    QCheckBox* Primary() const { return m_pPrimary; }
    QSpinBox* Scale() const { return m_pScale; }
    QSlider* Slider() const { return m_pSlider; }

    void done(int result) override;

private:
    void labelChanged(bool changed);
    void refresh();
    void showIndex();

    ChordSymbolChoice m_Choice;
    ChordLibrary m_Library;
    int m_nIndex = -1;
    int m_nStartCommand;
    bool m_bChanged = false;
    bool m_bInitialised = false;

    CChordLabelPanel* m_pLabel;
    CChordPreview* m_pPreview;
    QSlider* m_pSlider;
    QSpinBox* m_pIndex;
    QLabel* m_pIndexText;
    QLabel* m_pVariants;
    QCheckBox* m_pPrimary;
    QSpinBox* m_pScale;
    QPushButton* m_pAdd;
    QPushButton* m_pChange;
    QPushButton* m_pDelete;
    QPushButton* m_pReorder;
    QPushButton* m_pFile;
};

// Applies the dialog's chord to a score record: everything but the header's
// placement fields (bytes 6..15) is replaced.
void ApplyChordChoice(const ChordSymbolChoice& choice, ChordDiagramRecord& record);

// The dialog over a chord symbol; true on OK, with the result applied to
// `choice`.
bool EditChordSymbol(ChordSymbolChoice& choice, QWidget* parent);

// For a symbol whose root and bass were just transposed: the library index
// whose diagram it now shows, or -1. Mode 0 never asks, 1 asks when the
// label has no diagram in the library, 2 always asks. When the symbol's
// exact chord is not in the library, the first chord with its label (or
// what the user chose) is applied to it.
int LookUpChordForTransposition(ChordSymbolChoice& choice, int mode, QWidget* parent);
