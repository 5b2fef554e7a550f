#pragma once
// Dialog 275 "Automatic Drum Track": the styles of the style folders in a
// list (name, genre, beats, measures; sorted by a click on a column's
// header), the "from measure" for Insert and Insert Silents, the pattern
// list with X and Delete all, the Begin and End measures of the selected
// pattern and its swaps with the neighbours. It edits a copy of the
// document's patterns; the caller takes them on OK.

#include "vovdoc/commands/drum_track_command.h"
#include "vovdoc/drum_pattern_list.h"

#include <QDialog>

class QListWidget;
class QPushButton;
class QSpinBox;
class QTreeWidget;

class CQtDrumTrackDialog : public QDialog
{
public:
    static constexpr int kDialogId = 275;
    static constexpr int kHighestMeasure = 999;

    CQtDrumTrackDialog(const CDrumPatternList& patterns, QWidget* parent);

    const CDrumPatternList& Patterns() const { return m_Patterns; }

    QTreeWidget* StyleList() const { return m_pStyles; }
    QSpinBox* FromBox() const { return m_pFrom; }
    QPushButton* InsertButton() const { return m_pInsert; }
    QPushButton* InsertSilentsButton() const { return m_pInsertSilents; }
    QListWidget* PatternList() const { return m_pPatterns; }
    QPushButton* DeleteButton() const { return m_pDelete; }
    QPushButton* DeleteAllButton() const { return m_pDeleteAll; }
    QSpinBox* BeginBox() const { return m_pBegin; }
    QSpinBox* EndBox() const { return m_pEnd; }
    QPushButton* SwapPreviousButton() const { return m_pSwapPrevious; }
    QPushButton* SwapNextButton() const { return m_pSwapNext; }

    // Sorts the style rows by `column` as a click on its header does.
    void SortStyles(int column);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillStyles();
    void refill(int delta);
    void updateControls();
    void onSelectionChanged();
    void onBeginChanged(int value);
    void onEndChanged(int value);
    void onInsert(bool silent);

    CDrumPatternList m_Patterns;
    bool m_bInitialised = false;
    // Set while the dialog itself changes its controls: their change
    // handlers then do nothing.
    bool m_bUpdating = false;

    QTreeWidget* m_pStyles;
    QSpinBox* m_pFrom;
    QPushButton* m_pInsert;
    QPushButton* m_pInsertSilents;
    QListWidget* m_pPatterns;
    QPushButton* m_pDelete;
    QPushButton* m_pDeleteAll;
    QSpinBox* m_pBegin;
    QSpinBox* m_pEnd;
    QPushButton* m_pSwapPrevious;
    QPushButton* m_pSwapNext;
};

// The program's Automatic Drum Track dialog over the main window.
class CQtDrumTrackDialogService : public IDrumTrackDialog
{
public:
    bool DoModal(CDrumPatternList& patterns) override;
};
