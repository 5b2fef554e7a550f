/*
 * Puts the check's model into a Qt window and keeps that window single. Each run, button press or
 * activation change goes to the CErrorCheck member first, and ShowReport then copies its report
 * and button state into the labels, so the widgets hold no state of their own. A result of 1 ends
 * the check: highlights are reset, the window goes and the closing message appears. The window
 * object holds the dialog through a QPointer, because the dialog deletes itself when closed and
 * the pointer must then read null.
 */
#include "dialogs/error_check/error_check_dlg.h"

#include "dialogs/error_check/error_check_strings.h"
#include "platform/message_box.h"
#include "platform/string_table.h"
#include "platform/wait_cursor.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{

// The view is converted with its explicit length, so the loaded text needs no terminating zero;
// the QString owns its own copy.
QString text(int id)
{
    const std::string_view loaded = platform::LoadString(id);
    return QString::fromUtf8(loaded.data(), static_cast<qsizetype>(loaded.size()));
}

QLabel* value(const char* id)
{
    auto* label = new QLabel;
    label->setObjectName(id);
    label->setMinimumWidth(40);
    return label;
}

} // namespace

CErrorCheckDlg::CErrorCheckDlg(IErrorCheckHost& host, QWidget* owner)
    : QDialog(owner), m_Host(host), m_Check(host)
{
    setWindowTitle(text(IDS_ERROR_CHECK_CAPTION));
    setModal(false);
    // Closing destroys the dialog, so every path that calls close() must treat the object as
    // finished. The destruction also clears the QPointer that CQtErrorCheckWindow tests before
    // making another window.
    setAttribute(Qt::WA_DeleteOnClose);

    m_pMessage = new QLabel;
    m_pMessage->setObjectName("1090");
    m_pMessage->setWordWrap(true);
    m_pMessage->setMinimumSize(320, 60);
    m_pMeasure = value("1088");
    m_pVoice = value("1089");
    m_pPart = value("1091");
    m_pScorePart = value("1092");
    auto* where = new QGridLayout;
    where->addWidget(new QLabel(text(IDS_ERROR_CHECK_MEASURE)), 0, 0);
    where->addWidget(m_pMeasure, 0, 1);
    where->addWidget(new QLabel(text(IDS_ERROR_CHECK_VOICE)), 0, 2);
    where->addWidget(m_pVoice, 0, 3);
    where->addWidget(new QLabel(text(IDS_ERROR_CHECK_PART)), 1, 0);
    where->addWidget(m_pPart, 1, 1);
    where->addWidget(new QLabel(text(IDS_ERROR_CHECK_SCORE_PART)), 1, 2);
    where->addWidget(m_pScorePart, 1, 3);

    m_pFirst = new QPushButton(text(IDS_ERROR_CHECK_RESUME));
    m_pFirst->setObjectName("1024");
    m_pFirst->setDefault(true);
    auto* quit = new QPushButton(text(IDS_ERROR_CHECK_QUIT));
    quit->setObjectName("1025");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_pFirst);
    buttons->addWidget(quit);

    // The labels and buttons were made without a parent. Nesting their layouts in the dialog's own
    // layout makes them its children, and they are destroyed with it.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pMessage);
    layout->addLayout(where);
    layout->addLayout(buttons);
    connect(m_pFirst, &QPushButton::clicked, this, [this] { onFirstButton(); });
    connect(quit, &QPushButton::clicked, this, [this] { onQuit(); });
}

int CErrorCheckDlg::RunCheck()
{
    int result = 1;
    {
        // The inner scope ends the wait cursor before the report is shown.
        const platform::CWaitCursor wait;
        result = m_Check.RunCheck();
    }
    ShowReport();
    return result;
}

void CErrorCheckDlg::ShowReport()
{
    const ErrorCheckReport& report = m_Check.Report();
    // An id of 0 means there is no message, so the label is emptied without a lookup in the string
    // table.
    m_pMessage->setText(report.messageId != 0 ? text(report.messageId) : QString());
    m_pMeasure->setText(QString::fromStdString(report.measure));
    m_pVoice->setText(QString::fromStdString(report.voices));
    m_pPart->setText(QString::fromStdString(report.part));
    m_pScorePart->setText(QString::fromStdString(report.scorePart));
    const ErrorCheckButton button = m_Check.Button();
    m_pFirst->setText(text(button == ErrorCheckButton::Ignore ? IDS_ERROR_CHECK_IGNORE
                                                              : IDS_ERROR_CHECK_RESUME));
    m_pFirst->setEnabled(button != ErrorCheckButton::Disabled);
}

bool CErrorCheckDlg::event(QEvent* event)
{
    // The report is shown again after both changes, since either may alter the button. The event
    // still goes on to QDialog, which needs it for its own handling.
    if (event->type() == QEvent::WindowActivate) {
        m_Check.Activate();
        ShowReport();
    } else if (event->type() == QEvent::WindowDeactivate) {
        m_Check.Deactivate();
        ShowReport();
    }
    return QDialog::event(event);
}

void CErrorCheckDlg::onFirstButton()
{
    // A click reaches the button before the window's activation when the
    // window was not active: the document is the active one either way.
    if (m_Check.Document() == nullptr)
        m_Check.Activate();
    // Only 1 closes the window; -1 from a disabled button and 0 at another faulty measure both
    // leave it open with the refreshed report.
    int result = -1;
    {
        const platform::CWaitCursor wait;
        result = m_Check.PressButton();
    }
    ShowReport();
    if (result == 1)
        finish();
}

void CErrorCheckDlg::onQuit()
{
    ResetErrorCheckPositions(m_Host);
    close();
}

void CErrorCheckDlg::finish()
{
    // The closing message comes last and is a free function, so nothing touches the dialog's
    // members after close().
    ResetErrorCheckPositions(m_Host);
    close();
    ShowErrorCheckFinished();
}

void ShowErrorCheckFinished()
{
    platform::ShowMessage(IDS_ERROR_CHECK_FINISHED, IDS_ERROR_CHECK_PROGRAM_TITLE, platform::MsgButtons::Ok,
                          platform::MsgIcon::Information);
}

CQtErrorCheckWindow::CQtErrorCheckWindow(IErrorCheckHost& host, std::function<QWidget*()> owner)
    : m_Host(host), m_Owner(std::move(owner))
{
}

CQtErrorCheckWindow::~CQtErrorCheckWindow()
{
    // Deleting is harmless when the dialog has already gone, because the QPointer is then null.
    delete m_pWindow.data();
}

void CQtErrorCheckWindow::ShowErrorCheck(CEMFDoc& doc)
{
    // An existing window is only brought forward and `doc` is not handed to it; its activation
    // event makes the check take up the active document.
    if (m_pWindow != nullptr) {
        m_pWindow->raise();
        m_pWindow->activateWindow();
        return;
    }
    auto* window = new CErrorCheckDlg(m_Host, m_Owner ? m_Owner() : nullptr);
    m_pWindow = window;
    // The document must be set before the run: without one RunCheck returns 1 at once, and the
    // check would be announced as finished.
    window->Check().SetDocument(&doc);
    if (window->RunCheck() == 0) {
        window->show();
        window->raise();
        window->activateWindow();
        return;
    }
    // No faulty measure was found, so the window was never shown. It is deleted directly instead
    // of closed, which also clears m_pWindow.
    ResetErrorCheckPositions(m_Host);
    delete window;
    ShowErrorCheckFinished();
}
