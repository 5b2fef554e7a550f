#pragma once
// CSplashAndAbout: the program's splash window, About box and About Help
// dialog (ISplashAndAbout), with the chime played through ALSA and the MIDI
// playback paused for it when the sound device is taken.

#include "app/splash_seam.h"

#include <QByteArray>
#include <memory>

class CAboutDlg;
class CMidiSoundPause;
class CSplashDlg;
namespace platform
{
class CAlsaWaveSound;
}

class CSplashAndAbout final : public ISplashAndAbout
{
public:
    CSplashAndAbout();
    ~CSplashAndAbout() override;
    CSplashAndAbout(const CSplashAndAbout&) = delete;
    CSplashAndAbout& operator=(const CSplashAndAbout&) = delete;

    void ShowSplash() override;
    void CloseSplash() override;
    void ShowAboutBox(bool splashMode) override;
    void CloseAboutBox() override;
    bool HasAboutBox() const override { return true; }
    void ShowAboutHelp() override;

private:
    std::unique_ptr<CSplashDlg> m_pSplash;
    // The About box while it runs; null otherwise.
    CAboutDlg* m_pAbout = nullptr;
    std::unique_ptr<platform::CAlsaWaveSound> m_pSound;
    std::unique_ptr<CMidiSoundPause> m_pPlayback;
    QByteArray m_Chime;
};
