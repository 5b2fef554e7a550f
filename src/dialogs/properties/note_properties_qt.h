#pragma once
// CStemPropDlg: "Note Properties" over its model (dialogs/stem_prop_dlg.h):
// one tab per articulation the stem carries and one for the side of its
// partial beam. The edit beside the slider mirrors it and takes no typing.

#include <QDialog>

class CStemPropDlgModel;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QTabBar;

class CStemPropDlg : public QDialog
{
public:
    CStemPropDlg(CStemPropDlgModel& model, QWidget* parent);

    QTabBar* Tabs() const { return m_pTabs; }
    QLabel* Description() const { return m_pDescription; }
    QSlider* ValueSlider() const { return m_pSlider; }
    QLineEdit* ValueMirror() const { return m_pMirror; }
    QCheckBox* DontUseBox() const { return m_pDontUse; }
    QCheckBox* ApplyToAllBox() const { return m_pApplyToAll; }
    QCheckBox* FutureFilesBox() const { return m_pFutureFiles; }
    QPushButton* BackToDefaultButton() const { return m_pBackToDefault; }
    QPushButton* ResetDefaultsButton() const { return m_pResetDefaults; }
    QRadioButton* LeftBeamButton() const { return m_pLeftBeam; }
    QRadioButton* RightBeamButton() const { return m_pRightBeam; }

    void accept() override;

private:
    // The controls into the current tab's record, and a tab's record into
    // the controls.
    void saveTab();
    void showTab(int index);
    void enableValue();

    CStemPropDlgModel& m_Model;
    int m_nCurrent = -1;
    QTabBar* m_pTabs = nullptr;
    QLabel* m_pDescription = nullptr;
    QSlider* m_pSlider = nullptr;
    QLineEdit* m_pMirror = nullptr;
    QLabel* m_pPercent = nullptr;
    QCheckBox* m_pDontUse = nullptr;
    QCheckBox* m_pApplyToAll = nullptr;
    QCheckBox* m_pFutureFiles = nullptr;
    QPushButton* m_pBackToDefault = nullptr;
    QPushButton* m_pResetDefaults = nullptr;
    QRadioButton* m_pLeftBeam = nullptr;
    QRadioButton* m_pRightBeam = nullptr;
};
