#pragma once
// CObjectPropertiesDlg: the two-value properties dialog over its record
// (dialogs/object_properties_dlg.h). The mirrors beside the sliders are
// read-only; OK copies the controls into the record, Cancel leaves it.

#include "dialogs/object_properties_dlg.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

class CObjectPropertiesDlg : public QDialog
{
public:
    CObjectPropertiesDlg(ObjectPropertiesDlg& record, QWidget* parent);

    QSlider* FirstSlider() const { return m_pSliders[0]; }
    QSlider* SecondSlider() const { return m_pSliders[1]; }
    QLineEdit* FirstMirror() const { return m_pMirrors[0]; }
    QLineEdit* SecondMirror() const { return m_pMirrors[1]; }
    QLabel* FirstLabel() const { return m_pLabels[0]; }
    QLabel* SecondLabel() const { return m_pLabels[1]; }
    QCheckBox* NoneBox() const { return m_pNone; }
    QCheckBox* ApplyToAllBox() const { return m_pApplyToAll; }
    QCheckBox* FutureFilesBox() const { return m_pFutureFiles; }
    QPushButton* BackToDefaultButton() const { return m_pBackToDefault; }
    QPushButton* ResetDefaultsButton() const { return m_pResetDefaults; }

    void accept() override;

private:
    // The record's values into the sliders, mirrors and "None".
    void showValues();

    ObjectPropertiesDlg& m_Record;
    // The record as the dialog holds it until OK; Cancel drops it, "Reset
    // Defaults" included.
    ObjectPropertiesDlg m_Work;
    QLabel* m_pLabels[2] = {nullptr, nullptr};
    QSlider* m_pSliders[2] = {nullptr, nullptr};
    QLineEdit* m_pMirrors[2] = {nullptr, nullptr};
    QCheckBox* m_pNone = nullptr;
    QCheckBox* m_pApplyToAll = nullptr;
    QCheckBox* m_pFutureFiles = nullptr;
    QPushButton* m_pBackToDefault = nullptr;
    QPushButton* m_pResetDefaults = nullptr;
};
