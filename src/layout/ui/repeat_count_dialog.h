#pragma once
// Dialog 215 "Repeats": how many times an ending is played, 1 to 10, in an
// edit box with an up-down control. The caller sets m_nRepeats before the
// dialog runs and reads it after OK; a number outside 1..10 cannot be
// entered.

#include <QDialog>

class QSpinBox;

class CRepeatCountDlg : public QDialog
{
public:
    static constexpr int kDialogId = 215;
    static constexpr int kFewest = 1;
    static constexpr int kMost = 10;

    explicit CRepeatCountDlg(QWidget* parent);

    // The number of repeats: shown when the dialog is shown, taken back on OK.
    int m_nRepeats = 1;

    void accept() override;

    QSpinBox* RepeatsBox() const { return m_pRepeats; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QSpinBox* m_pRepeats;
};
