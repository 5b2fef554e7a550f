#pragma once
// CArpeggioPropDlg: "Arpeggio properties" over its record
// (dialogs/arpeggio_prop_dlg.h): a slider of five spreads with its three
// labels, the default buttons and the two checks.

#include "dialogs/arpeggio_prop_dlg.h"

#include <QDialog>

class QCheckBox;
class QPushButton;
class QSlider;

class CArpeggioPropDlg : public QDialog
{
public:
    CArpeggioPropDlg(ArpeggioPropDlg& record, QWidget* parent);

    QSlider* SpreadSlider() const { return m_pSlider; }
    QCheckBox* AllArpeggiosBox() const { return m_pAll; }
    QCheckBox* FutureFilesBox() const { return m_pFutureFiles; }
    QPushButton* BackToDefaultButton() const { return m_pBackToDefault; }
    QPushButton* ResetDefaultsButton() const { return m_pResetDefaults; }

    void accept() override;

private:
    ArpeggioPropDlg& m_Record;
    QSlider* m_pSlider = nullptr;
    QCheckBox* m_pAll = nullptr;
    QCheckBox* m_pFutureFiles = nullptr;
    QPushButton* m_pBackToDefault = nullptr;
    QPushButton* m_pResetDefaults = nullptr;
};
