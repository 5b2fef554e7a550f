/*
 * Owns the splash, the chime's bytes, the sound and the playback pauser, and lends the last three
 * to an About box that lives on the stack while it runs. The chime is read once, at construction.
 * The splash is made on its first showing and then kept for later ones.
 */
#include "about/splash_and_about.h"

#include "about/about_dlg.h"
#include "about/about_help_dlg.h"
#include "about/sound_playback_pause.h"
#include "about/splash_dlg.h"
#include "platform/alsa_wave_sound.h"

#include <QApplication>
#include <QFile>

namespace
{

// The chime, from the program's resources (resources/about).
constexpr const char* kChimeResource = ":/about/chime.wav";

// The dialogs stand over the window the user works in.
QWidget* dialogParent()
{
    return QApplication::activeWindow();
}

} // namespace

CSplashAndAbout::CSplashAndAbout()
    : m_pSound(std::make_unique<platform::CAlsaWaveSound>()), m_pPlayback(std::make_unique<CMidiSoundPause>())
{
    QFile chime(QString::fromLatin1(kChimeResource));
    // A resource that does not open leaves m_Chime empty, and the box then gets an empty span.
    if (chime.open(QIODevice::ReadOnly))
        m_Chime = chime.readAll();
}

CSplashAndAbout::~CSplashAndAbout() = default;

void CSplashAndAbout::ShowSplash()
{
    if (m_pSplash == nullptr)
        m_pSplash = std::make_unique<CSplashDlg>(MakeQtWindowTimer);
    m_pSplash->ShowSplash();
}

void CSplashAndAbout::CloseSplash()
{
    if (m_pSplash != nullptr)
        m_pSplash->Close();
}

void CSplashAndAbout::ShowAboutBox(bool splashMode)
{
    AboutServices services;
    services.pSound = m_pSound.get();
    services.chime = std::span(reinterpret_cast<const std::uint8_t*>(m_Chime.constData()),
                               static_cast<std::size_t>(m_Chime.size()));
    services.pPlayback = m_pPlayback.get();
    CAboutDlg about(splashMode, services, dialogParent());
    // exec() runs its own event loop, from which CloseAboutBox can be reached; the pointer is good
    // only until exec() returns.
    m_pAbout = &about;
    about.exec();
    m_pAbout = nullptr;
}

void CSplashAndAbout::CloseAboutBox()
{
    if (m_pAbout != nullptr)
        m_pAbout->reject();
}

void CSplashAndAbout::ShowAboutHelp()
{
    CAboutHelpDlg help(dialogParent());
    help.exec();
}
