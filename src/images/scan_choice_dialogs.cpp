/*
 * Runs the small modal questions around a scan and keeps the window responsive while a transfer
 * runs on another thread. The button dialogs share one base: Ask clears the answer and runs the
 * dialog, a click reaches Press, and Press stores the answer and ends it. CQtScanWait shares a
 * State between Wait on the window's thread and Finished on the worker's, joined by an atomic flag
 * and a call posted to the window's thread. CQtScanDialogQuestions hands these pieces to the Scan
 * dialog.
 */
#include "images/scan_choice_dialogs.h"

#include "images/scan_device_dialog.h"
#include "platform/string_table.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QVBoxLayout>
#include <atomic>

namespace
{

constexpr int IDS_SCAN_AT_DPI = 306;
constexpr int IDS_SCANNING_CAPTION = 333;
constexpr int IDS_RESET = 24748;
constexpr int IDS_IGNORE = 24600;

QString loadText(int id)
{
    return QString::fromStdString(std::string{platform::LoadString(id)});
}

} // namespace

CAnswerDialog::CAnswerDialog(QWidget* parent, const QString& title, const QString& text,
                             std::initializer_list<Button> buttons)
    : QDialog(parent)
{
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    if (!text.isEmpty()) {
        auto* label = new QLabel(text, this);
        label->setObjectName(QStringLiteral("1088"));
        layout->addWidget(label);
    }
    auto* row = new QHBoxLayout;
    for (const Button& button : buttons) {
        auto* push = new QPushButton(QString::fromLatin1(button.caption), this);
        // The object name is the answer in decimal, so a button can be found by the answer it
        // gives.
        push->setObjectName(QString::number(button.answer));
        // Copied, because `button` refers to the caller's initializer list, which is gone by the
        // time a click arrives.
        const int answer = button.answer;
        connect(push, &QPushButton::clicked, this, [this, answer] { Press(answer); });
        row->addWidget(push);
    }
    layout->addLayout(row);
}

int CAnswerDialog::Ask()
{
    // Closing the dialog without a button skips Press, so this value is what Ask then returns;
    // without the reset a second run could return the answer of the first.
    m_nAnswer = kChoiceCancel;
    exec();
    return m_nAnswer;
}

void CAnswerDialog::Press(int answer)
{
    m_nAnswer = answer;
    done(answer == kChoiceCancel ? QDialog::Rejected : QDialog::Accepted);
}

CScanChoiceDlg::CScanChoiceDlg(QWidget* parent)
    : CAnswerDialog(parent, QStringLiteral("Scan"), {},
                    {{kChoiceSaveAndRecognize, "Save As and Begin Recognition"},
                     {kChoiceOpenInEditor, "Open Pages in Image Editor"},
                     {kChoiceCancel, "Cancel"}})
{
}

CScanUiChoiceDlg::CScanUiChoiceDlg(QWidget* parent)
    : CAnswerDialog(parent, QStringLiteral("Scan"), {},
                    {{kChoiceSaveAndRecognize, "Save As and Begin &Recognition"},
                     {kChoiceOpenInEditor, "&Open Pages in Image Editor"},
                     {kChoiceScanNextPage, "Scan &Next Page"},
                     {kChoiceCancel, "Cancel"}})
{
}

CNextPageDlg::CNextPageDlg(int scanned, QWidget* parent)
    : CAnswerDialog(
          parent, QStringLiteral("Scan"),
          QStringLiteral("Place next page into scanner.\nNumber of pages scanned: %1").arg(scanned),
          {{kNextPage, "Next Page"}, {kFinishPages, "Finish"}, {kCancelPages, "Cancel"}})
{
}

// Held by shared_ptr because the call that Finished posts can run after the CQtScanWait is gone.
// bFinished crosses the threads; pLoop is touched on the window's thread, in Wait and in the
// posted call.
struct CQtScanWait::State {
    std::atomic<bool> bFinished{false};
    QPointer<QEventLoop> pLoop;
};

CQtScanWait::CQtScanWait(QWidget* owner) : m_pOwner(owner), m_pState(std::make_shared<State>()) {}

CQtScanWait::~CQtScanWait() = default;

bool CQtScanWait::ShowDeviceSettings(platform::IScanSession& session)
{
    return CScanDeviceDlg{session, m_pOwner}.exec() == QDialog::Accepted;
}

void CQtScanWait::Wait(const std::function<void()>& cancel)
{
    // A transfer that ended before the wait began needs no window and no loop.
    if (m_pState->bFinished.load())
        return;
    QEventLoop loop;
    m_pState->pLoop = &loop;
    if (m_pOwner != nullptr)
        m_pOwner->setEnabled(false);
    QProgressDialog progress(m_pOwner);
    // An empty range gives a busy bar, as the length of the transfer is not known here.
    progress.setRange(0, 0);
    progress.setLabelText(loadText(IDS_SCANNING_CAPTION));
    progress.setMinimumDuration(500);
    // Cancel asks the transfer to stop but does not leave the loop: the wait still ends through
    // Finished, so the worker has reported its end before Wait returns.
    QObject::connect(&progress, &QProgressDialog::canceled, &loop, [&cancel] { cancel(); });
    // Finished may have come between the check above and now: it is posted
    // to the loop, which runs it once it starts.
    if (!m_pState->bFinished.load())
        loop.exec();
    // A posted call that arrives from now on finds null and does nothing.
    m_pState->pLoop = nullptr;
    if (m_pOwner != nullptr)
        m_pOwner->setEnabled(true);
}

void CQtScanWait::Finished()
{
    // Stored before the call is posted, so a Wait that has not yet entered its loop sees the flag
    // and skips the loop.
    m_pState->bFinished.store(true);
    // Posted: this runs on the worker thread, the loop on the window's.
    std::shared_ptr<State> state = m_pState;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [state] {
            if (state->pLoop != nullptr)
                state->pLoop->quit();
        },
        Qt::QueuedConnection);
}

bool CQtScanDialogQuestions::AskResetResolution(int proposal)
{
    QMessageBox box(
        QMessageBox::Question, loadText(IDS_SCANNING_CAPTION),
        QString::fromStdString(platform::FormatString(IDS_SCAN_AT_DPI, {std::to_string(proposal)})),
        QMessageBox::NoButton, m_pOwner);
    QPushButton* reset = box.addButton(loadText(IDS_RESET), QMessageBox::AcceptRole);
    box.addButton(loadText(IDS_IGNORE), QMessageBox::RejectRole);
    box.exec();
    // Esc or closing the box counts as Ignore, since true needs a click on Reset.
    return box.clickedButton() == reset;
}

int CQtScanDialogQuestions::AskNextPage(int scanned)
{
    return CNextPageDlg{scanned, m_pOwner}.Ask();
}

std::unique_ptr<IScanTransferWait> CQtScanDialogQuestions::MakeWait()
{
    return std::make_unique<CQtScanWait>(m_pOwner);
}
