#pragma once
// CChordPauseDlg: a small "Ready" box shown after a change of the chord
// library, which closes itself (OK) after its period.

#include <QDialog>

class CChordPauseDlg : public QDialog
{
public:
    // The period is clamped to 100 .. 5000 ms.
    CChordPauseDlg(int milliseconds, QWidget* parent);
    int Period() const { return m_nPeriod; }

    // Shows the box modally for the period.
    static void Pause(int milliseconds, QWidget* parent);

private:
    int m_nPeriod;
};
