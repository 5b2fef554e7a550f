#pragma once
// The Transpose sheet on the screen: a dialog of two tabs, "Type" and
// "Limits", with OK and Cancel (no Apply). It shows a CTransposeSheet and
// writes every change of its controls into it; the sheet decides what
// follows a change and which controls take input. Controls are named by
// their dialog ids for tests.

#include "dialogs/transpose/transpose_sheet.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;
class QScrollBar;
class QSpinBox;
class QTabWidget;
class CTransposePreviewWidget;

class CTransposeDlg : public QDialog
{
public:
    CTransposeDlg(CTransposeSheet& sheet, QWidget* parent = nullptr);

    QTabWidget* Tabs() const { return m_pTabs; }
    // Type page.
    QRadioButton* TypeRadio(int type) const;
    QScrollBar* ScrollBar() const { return m_pScroll; }
    QLabel* MajorName() const { return m_pMajor; }
    QLabel* MinorName() const { return m_pMinor; }
    CTransposePreviewWidget* Preview() const { return m_pPreview; }
    QCheckBox* MoveNotes() const { return m_pMoveNotes; }
    QRadioButton* DirectionRadio(int direction) const;
    QSpinBox* HalfSteps() const { return m_pHalfSteps; }
    QCheckBox* Enharmonic() const { return m_pEnharmonic; }
    QSpinBox* Octaves() const { return m_pOctaves; }
    QCheckBox* AdjustStems() const { return m_pAdjustStems; }
    QCheckBox* TransposeSymbols() const { return m_pSymbols; }
    QCheckBox* AskNewChordSymbol() const { return m_pAskSymbol; }
    QCheckBox* MoveRests() const { return m_pMoveRests; }
    QComboBox* Strategy() const { return m_pStrategy; }
    // Limits page.
    QRadioButton* RangeRadio(int range) const;
    QSpinBox* From() const { return m_pFrom; }
    QSpinBox* Through() const { return m_pThrough; }
    QComboBox* Part() const { return m_pPart; }
    QComboBox* Voice() const { return m_pVoice; }

    void accept() override;

private:
    QWidget* makeTypePage();
    QWidget* makeLimitsPage();
    void connectControls();
    // Puts the sheet's choices into the controls, the enabling with them.
    void showSheet();
    void readDirection();
    void scrolled(int position);

    CTransposeSheet& m_Sheet;
    bool m_bShowing = false;
    QTabWidget* m_pTabs = nullptr;
    QButtonGroup* m_pTypes = nullptr;
    QScrollBar* m_pScroll = nullptr;
    QLabel* m_pMajor = nullptr;
    QLabel* m_pMinor = nullptr;
    CTransposePreviewWidget* m_pPreview = nullptr;
    QCheckBox* m_pMoveNotes = nullptr;
    QButtonGroup* m_pDirections = nullptr;
    QSpinBox* m_pHalfSteps = nullptr;
    QCheckBox* m_pEnharmonic = nullptr;
    QSpinBox* m_pOctaves = nullptr;
    QCheckBox* m_pAdjustStems = nullptr;
    QCheckBox* m_pSymbols = nullptr;
    QCheckBox* m_pAskSymbol = nullptr;
    QCheckBox* m_pMoveRests = nullptr;
    QComboBox* m_pStrategy = nullptr;
    QButtonGroup* m_pRanges = nullptr;
    QSpinBox* m_pFrom = nullptr;
    QSpinBox* m_pThrough = nullptr;
    QComboBox* m_pPart = nullptr;
    QComboBox* m_pVoice = nullptr;
};
