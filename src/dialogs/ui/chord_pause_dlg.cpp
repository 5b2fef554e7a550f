/*
 * Runs a frameless modal box that a single-shot timer accepts, so that the caller of Pause() waits
 * until the period is over.
 */
#include "dialogs/ui/chord_pause_dlg.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace
{

constexpr int kShortestPause = 100; // ms
constexpr int kLongestPause = 5000; // ms

} // namespace

CChordPauseDlg::CChordPauseDlg(int milliseconds, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint),
      m_nPeriod(std::clamp(milliseconds, kShortestPause, kLongestPause))
{
    setObjectName("214");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Ready"), this));
    // The timer can fire only while an event loop runs, here that of exec().
    QTimer::singleShot(m_nPeriod, this, &QDialog::accept);
}

void CChordPauseDlg::Pause(int milliseconds, QWidget* parent)
{
    CChordPauseDlg pause(milliseconds, parent);
    pause.exec();
}
