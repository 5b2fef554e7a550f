#pragma once
// CTrillPropDlg: Trill Properties over its record
// (dialogs/trill_prop_dlg.h). The value's edit mirrors the slider and takes
// no typing; OK copies the controls into the record and stores the default
// when asked.

#include "dialogs/trill_prop_dlg.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;

class CTrillPropDlg : public QDialog
{
public:
    CTrillPropDlg(TrillPropDlg& record, QWidget* parent);

    QRadioButton* ModeButton(int mode) const { return m_pModes[mode]; }
    QSlider* ValueSlider() const { return m_pSlider; }
    QLineEdit* ValueMirror() const { return m_pMirror; }
    QCheckBox* FutureFilesBox() const { return m_pFutureFiles; }
    QCheckBox* AllTrillsBox() const { return m_pAllTrills; }
    QPushButton* BackToDefaultButton() const { return m_pBackToDefault; }
    QPushButton* ResetDefaultsButton() const { return m_pResetDefaults; }

    void accept() override;

private:
    void showValues();

    TrillPropDlg& m_Record;
    TrillPropDlg m_Work;
    QRadioButton* m_pModes[3] = {nullptr, nullptr, nullptr};
    QSlider* m_pSlider = nullptr;
    QLineEdit* m_pMirror = nullptr;
    QLabel* m_pValueLabel = nullptr;
    QCheckBox* m_pFutureFiles = nullptr;
    QCheckBox* m_pAllTrills = nullptr;
    QPushButton* m_pBackToDefault = nullptr;
    QPushButton* m_pResetDefaults = nullptr;
};
