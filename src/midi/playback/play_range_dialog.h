#pragma once
// Dialog 168 "Set MIDI Play Range": Play Range (from and to measure, each
// with a spin button, "|<" and ">|" to the ends) or Play All, and Loop. It
// takes and returns a PlayRangeChoice; OK refuses measures outside the
// range (to below from included) with the range's message.

#include "midi/playback/play_range.h"

#include <QDialog>

class QCheckBox;
class QPushButton;
class QRadioButton;
class QSpinBox;

class CPlayRangeDlg : public QDialog
{
public:
    static constexpr int kDialogId = 168;

    CPlayRangeDlg(const PlayRangeChoice& start, QWidget* parent);
    PlayRangeChoice GetChoice() const;

    // OK: the choice is checked first.
    void accept() override;

    QRadioButton* RangeButton() const { return m_pRange; }
    QRadioButton* AllButton() const { return m_pAll; }
    QSpinBox* FromBox() const { return m_pFrom; }
    QSpinBox* ToBox() const { return m_pTo; }
    QPushButton* FirstButton() const { return m_pFirst; }
    QPushButton* LastButton() const { return m_pLast; }
    QCheckBox* LoopBox() const { return m_pLoop; }

private:
    void UpdateEnables();

    PlayRangeChoice m_Start;
    QRadioButton* m_pRange;
    QRadioButton* m_pAll;
    QSpinBox* m_pFrom;
    QSpinBox* m_pTo;
    QPushButton* m_pFirst;
    QPushButton* m_pLast;
    QCheckBox* m_pLoop;
};

// Runs the dialog on the current range of `doc` and applies its answer.
// False when cancelled.
bool RunPlayRangeDialog(CMidDoc& doc, QWidget* parent);
