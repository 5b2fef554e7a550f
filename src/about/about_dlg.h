#pragma once
// CAboutDlg: the About box. It shows the program's icon, title picture,
// version, rights and address, and plays a chime unless Shift is held. In
// splash mode (the first start and every 1000th) it closes itself after
// 15 seconds. OK with Shift held plays the chime again and keeps the box
// open; the 15-second timer acts as OK. Shift, Ctrl and a double click
// open or close the counters panel below; a double click on the icon shows
// the credits.
//
// When the sound device refuses the chime, the MIDI playback is paused and
// its outputs released, and the chime is tried once more; when the box goes,
// the outputs come back and the playback resumes.

#include "about/usage_counters.h"
#include "about/window_timer.h"

#include <QDialog>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

class ISoundPlaybackPause;
class QLabel;
class QPlainTextEdit;
class QPushButton;
namespace platform
{
class IWaveSound;
}

struct AboutServices {
    // Null: no chime.
    platform::IWaveSound* pSound = nullptr;
    // The chime, a RIFF WAVE file.
    std::span<const std::uint8_t> chime;
    // Null: nothing is paused.
    ISoundPlaybackPause* pPlayback = nullptr;
    WindowTimerMaker timers = MakeQtWindowTimer;
    // The modifier keys held now.
    std::function<Qt::KeyboardModifiers()> heldKeys;
    std::function<UsageCounters()> counters = CurrentUsageCounters;
};

class CAboutDlg : public QDialog
{
public:
    static constexpr std::chrono::milliseconds kSplashModeFor{15000};

    CAboutDlg(bool splashMode, const AboutServices& services, QWidget* parent = nullptr);
    // Stops the chime; gives back what playing it paused.
    ~CAboutDlg() override;

    // OK: see the class comment.
    void accept() override;
    // Cancel and Escape: the chime stops and the box closes.
    void reject() override;

    bool IsFullHeight() const { return height() == m_nFullHeight; }
    QPlainTextEdit* Counters() const { return m_pCounters; }
    QLabel* Icon() const { return m_pIcon; }
    QPushButton* OkButton() const { return m_pOk; }

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool shiftHeld() const;
    void playChime();
    void toggleCounters();

    AboutServices m_Services;
    bool m_bSplashMode;
    std::unique_ptr<IWindowTimer> m_pTimer;
    QLabel* m_pIcon;
    QPushButton* m_pOk = nullptr;
    QPlainTextEdit* m_pCounters;
    int m_nShortHeight = 0;
    int m_nFullHeight = 0;
    // Whether the chime paused the playback, and whether it released the
    // MIDI outputs (given back when the box goes).
    bool m_bPlaybackPaused = false;
    bool m_bOutputsReleased = false;
};
