/*
 * Builds a dialog of fixed size whose counters panel lies below the visible edge, so showing the
 * panel is only a change of height. The constructor lays out the widgets, then tries the chime,
 * then in splash mode starts the timer that closes the box. Closing and destruction stop the sound
 * and the splash timer. When the chime needs the MIDI playback to give way, a flag carries that to
 * the destructor, which hands the outputs back.
 */
#include "about/about_dlg.h"

#include "about/about_pictures.h"
#include "about/about_strings.h"
#include "about/credits_dlg.h"
#include "about/hyperlink_ctrl.h"
#include "about/sound_playback_pause.h"
#include "about/about_text.h"
#include "platform/wave_sound.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>

namespace
{

constexpr int kIconSide = 48;
// The counters panel's height, and its one tab stop (16 dialog units).
constexpr int kCountersHeight = 150;
constexpr int kCountersTabStop = 24;
constexpr int kTextWidth = 380;

} // namespace

CAboutDlg::CAboutDlg(bool splashMode, const AboutServices& services, QWidget* parent)
    : QDialog(parent), m_Services(services), m_bSplashMode(splashMode), m_pTimer(services.timers()),
      m_pIcon(new QLabel), m_pCounters(new QPlainTextEdit(this))
{
    // The caller may leave this function empty, and shiftHeld() calls it without a test; calling
    // an empty std::function throws, so the default must be in place before the first chime below.
    if (!m_Services.heldKeys)
        m_Services.heldKeys = [] { return QGuiApplication::queryKeyboardModifiers(); };
    setWindowTitle(AboutText(IDS_ABOUT_CAPTION));

    auto* content = new QWidget(this);
    auto* grid = new QGridLayout(content);
    // The icon label was made in the initialiser list, before this container existed, so it gets
    // its parent here.
    m_pIcon->setParent(content);
    m_pIcon->setPixmap(QApplication::windowIcon().pixmap(kIconSide, kIconSide));
    m_pIcon->setAlignment(Qt::AlignTop);
    grid->addWidget(m_pIcon, 0, 0);
    auto* title = new QLabel(content);
    const QPixmap titlePicture = AboutTitlePicture();
    title->setPixmap(titlePicture);
    // The title stands a fifth of its height below the top.
    title->setContentsMargins(0, titlePicture.height() / 5, 0, 0);
    grid->addWidget(title, 0, 1, 1, 2);
    auto* side = new QLabel(content);
    side->setPixmap(AboutSidePicture());
    grid->addWidget(side, 1, 0);
    grid->addWidget(new QLabel(AboutText(IDS_ABOUT_VERSION_LABEL) + AboutText(IDS_ABOUT_VERSION), content), 1, 1);
    auto* rights = new QLabel(AboutText(IDS_ABOUT_RIGHTS), content);
    rights->setWordWrap(true);
    rights->setFixedWidth(kTextWidth);
    grid->addWidget(rights, 2, 1, 1, 2);
    grid->addWidget(new QLabel(AboutText(IDS_ABOUT_ADDRESS), content), 3, 1, 1, 2);
    // The link and the text line stay hidden, as they always have.
    auto* link = new CHyperlinkCtrl(AboutText(IDS_ABOUT_LINK), content);
    auto* mail = new QLabel(AboutText(IDS_ABOUT_MAIL), content);
    // A grid gives hidden widgets no room, so row 4 adds no text height; hiding them after
    // adjustSize() would leave a gap.
    link->hide();
    mail->hide();
    grid->addWidget(link, 4, 1);
    grid->addWidget(mail, 4, 2);
    m_pOk = new QPushButton(AboutText(IDS_BUTTON_OK), content);
    m_pOk->setDefault(true);
    connect(m_pOk, &QPushButton::clicked, this, &CAboutDlg::accept);
    grid->addWidget(m_pOk, 5, 2, Qt::AlignRight);
    // The dialog itself has no layout, so nothing else sizes this container, and the panel and
    // dialog sizes below are read from it.
    content->adjustSize();

    // The counters panel lies below the box's bottom edge until asked for.
    m_pCounters->setReadOnly(true);
    m_pCounters->setTabStopDistance(kCountersTabStop);
    m_pCounters->setGeometry(0, content->height(), content->width(), kCountersHeight);
    // With a container 300 high the box switches between 300 and 450.
    m_nShortHeight = content->height();
    m_nFullHeight = m_nShortHeight + kCountersHeight;
    setFixedSize(content->width(), m_nShortHeight);

    if (!shiftHeld())
        playChime();
    // The timer goes through accept(), so Shift held at that moment plays the chime and keeps the
    // box open.
    if (m_bSplashMode)
        m_pTimer->Start(kSplashModeFor, [this] { accept(); });
}

CAboutDlg::~CAboutDlg()
{
    // The callback holds this pointer and must not fire once the dialog is going. The sound stops
    // before the playback resumes, since both may want the same device.
    m_pTimer->Stop();
    if (m_Services.pSound != nullptr)
        m_Services.pSound->Stop();
    // The test is on the released outputs, so the call is made even when there was no running
    // playback to pause.
    if (m_bOutputsReleased && m_Services.pPlayback != nullptr)
        m_Services.pPlayback->ResumePlaybackAfterSound();
}

bool CAboutDlg::shiftHeld() const
{
    return (m_Services.heldKeys() & Qt::ShiftModifier) != 0;
}

void CAboutDlg::playChime()
{
    platform::IWaveSound* sound = m_Services.pSound;
    // The order of the tests matters: Play is tried first, and the playback is disturbed only if
    // that fails.
    if (sound == nullptr || sound->Play(m_Services.chime) || m_Services.pPlayback == nullptr)
        return;
    // The device is taken, by the playback most likely: it makes room.
    m_bPlaybackPaused = m_Services.pPlayback->PausePlaybackForSound() || m_bPlaybackPaused;
    // The playback is paused first, so that it is not left sending to outputs that are gone.
    m_Services.pPlayback->ReleaseMidiOutputs();
    m_bOutputsReleased = true;
    // A second failure is accepted silently; the outputs still stay released until the destructor
    // runs.
    sound->Play(m_Services.chime);
}

void CAboutDlg::accept()
{
    // This comes before the Shift test, so OK with Shift also ends the splash countdown, and the
    // box then waits for the user.
    if (m_bSplashMode)
        m_pTimer->Stop();
    if (shiftHeld()) {
        if (m_Services.pSound != nullptr)
            m_Services.pSound->Play(m_Services.chime);
        // Returning without the base call is what keeps the dialog open.
        return;
    }
    if (m_Services.pSound != nullptr)
        m_Services.pSound->Stop();
    QDialog::accept();
}

// Shift is not looked at here, so Escape closes the box even while it is held.
void CAboutDlg::reject()
{
    if (m_bSplashMode)
        m_pTimer->Stop();
    if (m_Services.pSound != nullptr)
        m_Services.pSound->Stop();
    QDialog::reject();
}

void CAboutDlg::toggleCounters()
{
    // The height itself is the state, so both sizes must be set exactly as the constructor stored
    // them.
    if (IsFullHeight()) {
        setFixedSize(width(), m_nShortHeight);
        return;
    }
    // The table's line ends are carriage return and line feed; a line feed
    // alone breaks the line here.
    m_pCounters->setPlainText(
        QString::fromUtf8(FormatUsageCounters(m_Services.counters())).remove(QLatin1Char('\r')));
    // The panel is revealed after its text is set, and the counters are fetched anew at each
    // opening.
    setFixedSize(width(), m_nFullHeight);
}

void CAboutDlg::mouseDoubleClickEvent(QMouseEvent* event)
{
    const Qt::KeyboardModifiers keys = event->modifiers();
    // This is tested before the icon, so with both keys held a double click on the icon toggles
    // the counters and opens no credits.
    if ((keys & Qt::ShiftModifier) != 0 && (keys & Qt::ControlModifier) != 0) {
        QApplication::beep();
        toggleCounters();
        return;
    }
    // The event's position is in dialog coordinates while the icon sits inside the container, so
    // it is mapped down before the comparison.
    const QPoint at = m_pIcon->mapFrom(this, event->position().toPoint());
    if (m_pIcon->rect().contains(at)) {
        CCreditsDlg credits(this);
        credits.exec();
    }
}
