#pragma once
// CGuchEditSheet: the chord editor. The Frets page draws a diagram with the
// mouse on an enlarged fretboard; in add mode a Label page sets the label
// too, and OK reads "Add": it appends the chord to the library without
// closing the sheet, and "Done" closes it. In change mode there is only the
// Frets page and OK ends the sheet.

#include "dialogs/chord_library.h"
#include "store/records/mark_records.h"

#include <QDialog>
#include <QPoint>
#include <functional>
#include <optional>
#include <utility>

class CChordFretsPage;
class CChordLabelPanel;
class CChordPreview;
class QDialogButtonBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

// The string ids of the sheet's captions.
inline constexpr int kIdsAddGuitarChords = 102;
inline constexpr int kIdsChangeGuitarChord = 103;

class CGuchEditSheet : public QDialog
{
public:
    // Add mode with a library (both pages, Label first), change mode
    // without. `chord` is the starting chord, `flags` the label's display
    // flags.
    CGuchEditSheet(int captionId, const GuitarChord& chord, int flags, ChordLibrary* library,
                   QWidget* parent);
    ~CGuchEditSheet() override;

    const GuitarChord& Chord() const { return m_Chord; }
    int Appended() const { return m_nAppended; }
    QTabWidget* Tabs() const { return m_pTabs; }
    CChordFretsPage* Frets() const { return m_pFrets; }
    CChordLabelPanel* Label() const { return m_pLabel; }
    QPushButton* OkButton() const;
    QPushButton* CancelButton() const;

    // After every change of the chord: in add mode, OK is enabled exactly
    // when the library does not hold the chord.
    void ChordChanged();

private:
    void add();

    GuitarChord m_Chord;
    int m_nFlags;
    ChordLibrary* m_pLibrary;
    int m_nAppended = 0;
    QTabWidget* m_pTabs;
    CChordLabelPanel* m_pLabel = nullptr;
    CChordPreview* m_pLabelPreview = nullptr;
    CChordFretsPage* m_pFrets;
    QDialogButtonBox* m_pButtons;
};

// The Frets page: the grid and position lists, the tools (dot, cross,
// barre), Clear all, Copy and Paste, and the fretboard the mouse edits.
class CChordFretsPage : public QWidget
{
public:
    enum Tool { kDotTool = 1024, kCrossTool = 1025, kBarreTool = 1026 };

    CChordFretsPage(GuitarChord& chord, int& flags, std::function<void()> changed, QWidget* parent);

    CChordPreview* Board() const { return m_pBoard; }
    QLineEdit* LabelPreview() const { return m_pLabel; }
    QPushButton* Paste() const { return m_pPaste; }
    static int PresentTool();
    void SelectTool(int tool);
    // The lists, label and board shown anew from the chord.
    void Refresh();

    // The string and row under a point of the board; none outside a grid.
    std::optional<std::pair<int, int>> HitTest(QPoint point) const;

private:
    void press(QMouseEvent& event);
    void move(QMouseEvent& event);
    void release(QMouseEvent& event);
    void changedChord();

    GuitarChord& m_Chord;
    int& m_nFlags;
    std::function<void()> m_changed;
    CChordPreview* m_pBoard;
    QLineEdit* m_pLabel;
    class QComboBox* m_pGrid;
    class QComboBox* m_pPosition;
    QPushButton* m_apTools[3];
    QPushButton* m_pPaste;
    int m_nBarreStart = -1;
};
