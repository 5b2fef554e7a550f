/*
 * Builds a frameless window the size of its picture and hides it from a timer or by an outside
 * call, both through Close.
 */
#include "about/splash_dlg.h"

#include "about/about_pictures.h"
#include "about/about_strings.h"
#include "platform/string_table.h"

#include <QLabel>
#include <QVBoxLayout>

CSplashDlg::CSplashDlg(const WindowTimerMaker& timers)
    : QDialog(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint), m_pTimer(timers())
{
    setWindowTitle(QString::fromUtf8(platform::LoadString(IDS_SPLASH_CAPTION)));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* picture = new QLabel(this);
    picture->setPixmap(SplashPicture());
    layout->addWidget(picture);
    setFixedSize(sizeHint());
}

CSplashDlg::~CSplashDlg()
{
    m_pTimer->Stop();
}

void CSplashDlg::ShowSplash()
{
    show();
    // The timer repeats, so Close has to stop it as well as hide the window, or it would keep
    // firing every 3000 ms.
    m_pTimer->Start(kShowFor, [this] { Close(); });
}

void CSplashDlg::Close()
{
    m_pTimer->Stop();
    hide();
}
