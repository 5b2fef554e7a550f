#pragma once
// CSplashDlg: the picture shown while the program starts. It hides itself
// after 3000 ms, or when start-up closes it, whichever comes first.

#include "about/window_timer.h"

#include <QDialog>
#include <memory>

class CSplashDlg : public QDialog
{
public:
    static constexpr std::chrono::milliseconds kShowFor{3000};

    explicit CSplashDlg(const WindowTimerMaker& timers);
    ~CSplashDlg() override;

    // Shows the splash and starts its timer.
    void ShowSplash();
    // Stops the timer and hides the splash.
    void Close();

private:
    std::unique_ptr<IWindowTimer> m_pTimer;
};
