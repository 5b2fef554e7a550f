/*
 * Shows one progress dialog for the process, which long operations drive through free functions.
 * ProgressBegin opens it or, if it is open, raises its nesting count; ProgressEnd lowers the count
 * and destroys the dialog at zero. Calls that move the bar or set text end in pump, which runs the
 * event loop if cancel is allowed and answers 0 once the user has cancelled. A cancelled dialog
 * moves from openDialog to cancelledDialog until a later call frees it, and until the next
 * ProgressBegin the calls find no dialog and return 0.
 */
#include "progress.h"

#include "main_window.h"
#include "msg_box_ex.h"
#include "platform/string_table.h"
#include "store/score_header.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <memory>
#include <utility>

namespace
{

constexpr const char* kInitialMessage = "Time consuming operation, please wait...";

std::unique_ptr<CProgressDlg>& openDialog()
{
    static std::unique_ptr<CProgressDlg> dialog;
    return dialog;
}

// A dialog cancelled from its own Cancel handler cannot free itself there;
// it waits here until the next progress call, which never runs inside the
// dialog's handlers.
std::unique_ptr<CProgressDlg>& cancelledDialog()
{
    static std::unique_ptr<CProgressDlg> dialog;
    return dialog;
}

void releaseCancelled()
{
    cancelledDialog().reset();
}

bool isUserInput(const QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    case QEvent::Close:
        // The user closing another window; the program's own closes pass.
        return event->spontaneous();
    default:
        return false;
    }
}

// While the interface runs in the middle of an operation, input for any
// window but the progress dialog is dropped.
class CInputBlocker : public QObject
{
public:
    explicit CInputBlocker(const CProgressDlg* dialog) : m_pDialog(dialog)
    {
        // A filter on the application object sees an event before its target does; returning true
        // from eventFilter drops it.
        qApp->installEventFilter(this);
    }
    ~CInputBlocker() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        return isUserInput(event) && !insideDialog(watched);
    }

private:
    // The progress dialog, and a modal box the operation itself opened
    // meanwhile (it must be answerable, and blocks the rest on its own).
    bool insideDialog(const QObject* target) const
    {
        const QWidget* modal = QApplication::activeModalWidget();
        if (const auto* widget = qobject_cast<const QWidget*>(target))
            return widget == m_pDialog || m_pDialog->isAncestorOf(widget) ||
                   (modal != nullptr && (widget == modal || modal->isAncestorOf(widget)));
        // Qt delivers mouse and key input to the native window first and then to the widget, so
        // both forms of the target must be let through.
        if (const auto* window = qobject_cast<const QWindow*>(target))
            return window == m_pDialog->windowHandle() ||
                   (modal != nullptr && window == modal->windowHandle());
        return false;
    }

    const CProgressDlg* m_pDialog;
};

// Lets the interface run when the open dialog allows cancel. Returns 1 while
// the dialog is open, 0 when there is none or it was cancelled.
int pump()
{
    CProgressDlg* dialog = openDialog().get();
    if (dialog == nullptr)
        return 0;
    // Without cancel no events run here, so the operation cannot be re-entered from this call.
    if (!dialog->CancelAllowed())
        return 1;
    {
        // The inner scope removes the filter before releaseCancelled frees the dialog, to which
        // the blocker holds a plain pointer.
        CInputBlocker blocker(dialog);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    releaseCancelled();
    // Asks openDialog again, since a cancel during the events has emptied it and the pointer read
    // above may now dangle.
    return openDialog() ? 1 : 0;
}

QStatusBar* mainStatusBar()
{
    // Finds an existing bar only, whereas QMainWindow::statusBar() would create a missing one.
    // Null when the main window is absent, is no QMainWindow or has no bar.
    auto* frame = qobject_cast<QMainWindow*>(GetMainWindow());
    return frame ? frame->findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void showStatus(const QString& text)
{
    if (QStatusBar* bar = mainStatusBar()) {
        bar->showMessage(text);
        // Draws at once; a posted update would wait for an event loop that a busy operation may
        // not reach.
        bar->repaint();
    }
}

} // namespace

CProgressDlg::CProgressDlg(int messageId, bool cancel, QWidget* parent)
    : QDialog(parent), m_bCancel(cancel), m_pMessage(new QLabel(this)), m_pIcon(new QLabel(this)),
      m_pBar(new QProgressBar(this)), m_pCancel(new QPushButton(this))
{
    // The dialog is not modal; CInputBlocker holds back input to other windows while pump runs.
    setModal(false);
    Qt::WindowFlags flags = Qt::Dialog | Qt::WindowTitleHint;
    if (cancel)
        flags |= Qt::WindowCloseButtonHint;
    setWindowFlags(flags);
    setWindowTitle(QString::fromUtf8(platform::LoadString(IDS_APP_TITLE)));

    m_pMessage->setObjectName(QStringLiteral("message"));
    m_pMessage->setTextFormat(Qt::PlainText);
    m_pMessage->setText(QString::fromUtf8(kInitialMessage));
    m_pIcon->setObjectName(QStringLiteral("icon"));
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    m_pIcon->setPixmap(
        style()->standardIcon(QStyle::SP_MessageBoxInformation, nullptr, this).pixmap(iconSize));
    m_pBar->setObjectName(QStringLiteral("bar"));
    m_pBar->setTextVisible(false);
    m_pCancel->setObjectName(QStringLiteral("cancel"));
    m_pCancel->setText(QString::fromUtf8(platform::LoadString(IDS_BUTTON_CANCEL)));
    connect(m_pCancel, &QPushButton::clicked, this, &CProgressDlg::reject);

    auto* top = new QHBoxLayout;
    top->addWidget(m_pMessage, 1);
    top->addWidget(m_pIcon);
    top->addWidget(m_pCancel, 0, Qt::AlignTop);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_pBar);
    m_pMessage->setMinimumWidth(QFontMetrics(font()).averageCharWidth() * 40);

    // The Cancel button when the operation may be cancelled, the icon when not.
    m_pCancel->setVisible(cancel);
    m_pIcon->setVisible(!cancel);
    SetRange(0, 1000);
    SetPos(0);
    SetMessage(messageId);
    // Qt stacks override cursors, so this needs exactly one restore: in reject when cancelled,
    // otherwise in the destructor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    show();
    raise();
    repaint();
}

CProgressDlg::~CProgressDlg()
{
    if (!m_bCancelled)
        QApplication::restoreOverrideCursor();
    showStatus(QString::fromUtf8(platform::LoadString(IDS_READY)));
}

void CProgressDlg::SetMessage(int messageId)
{
    // Id 0 keeps the text already shown, which in a new dialog is kInitialMessage.
    if (messageId != 0)
        m_pMessage->setText(QString::fromUtf8(platform::LoadString(messageId)));
    m_pMessage->repaint();
    MirrorToStatusBar();
}

void CProgressDlg::SetMessageText(const QString& text)
{
    m_pMessage->setText(text);
    m_pMessage->repaint();
    MirrorToStatusBar();
}

QString CProgressDlg::MessageText() const
{
    return m_pMessage->text();
}

void CProgressDlg::MirrorToStatusBar()
{
    showStatus(m_pMessage->text());
}

void CProgressDlg::ShowBar()
{
    m_pBar->setRange(m_nLow, m_nHigh);
    m_pBar->setValue(m_nPos);
}

void CProgressDlg::SetRange(int low, int high)
{
    // Both ends are cut to 16 bits: 70000 becomes 4464 and -1 becomes 65535. A high end below the
    // low one is raised to it, because std::clamp needs ordered bounds.
    m_nLow = low & 0xFFFF;
    m_nHigh = std::max(m_nLow, high & 0xFFFF);
    m_nPos = std::clamp(m_nPos, m_nLow, m_nHigh);
    ShowBar();
}

int CProgressDlg::SetStep(int step)
{
    return std::exchange(m_nStep, step);
}

int CProgressDlg::SetPos(int position)
{
    const int previous = m_nPos;
    m_nPos = std::clamp(position, m_nLow, m_nHigh);
    ShowBar();
    return previous;
}

int CProgressDlg::DeltaPos(int delta)
{
    // The sum is made in long long so that a large delta cannot overflow int. From 990 in the
    // range 0 to 1000, a delta of 50 stops at 1000.
    return SetPos(static_cast<int>(
        std::clamp<long long>(static_cast<long long>(m_nPos) + delta, m_nLow, m_nHigh)));
}

int CProgressDlg::StepIt()
{
    const int previous = m_nPos;
    const long long next = static_cast<long long>(m_nPos) + m_nStep;
    // Unlike DeltaPos, a step past an end wraps to the opposite end and loses the excess. In the
    // range 0 to 1000 with step 300, 900 goes to 0, while 700 lands on 1000 and stays there until
    // the next step.
    if (next > m_nHigh)
        m_nPos = m_nLow;
    else if (next < m_nLow)
        m_nPos = m_nHigh;
    else
        m_nPos = static_cast<int>(next);
    ShowBar();
    return previous;
}

void CProgressDlg::reject()
{
    // Cancel, Escape and the close box; an operation that cannot be
    // cancelled ignores them.
    if (!m_bCancel || m_bCancelled)
        return;
    // Makes a second reject return early and tells the destructor that the cursor is already
    // restored.
    m_bCancelled = true;
    hide();
    QApplication::restoreOverrideCursor();
    // The move leaves openDialog null, which is how pump and the later progress calls learn of the
    // cancel.
    if (openDialog().get() == this)
        cancelledDialog() = std::move(openDialog());
}

CProgressDlg* ProgressDialog()
{
    return openDialog().get();
}

int ProgressBegin(int messageId, bool cancel)
{
    releaseCancelled();
    if (CProgressDlg* dialog = openDialog().get()) {
        // A nested operation shares the open dialog: its cancel argument is ignored, and the bar
        // starts over from 0.
        ++dialog->m_nNesting;
        dialog->SetMessage(messageId);
        dialog->SetRange(0, 1000);
        dialog->SetPos(0);
        return pump();
    }
    openDialog() = std::make_unique<CProgressDlg>(messageId, cancel, GetMainWindow());
    openDialog()->m_nNesting = 1;
    return 1;
}

int ProgressEnd()
{
    // Read before any dialog is destroyed, so that the score put back below is the one current at
    // the call.
    ScoreHeader* current = GetCurrentScoreHeader();
    releaseCancelled();
    CProgressDlg* dialog = openDialog().get();
    if (dialog == nullptr)
        return 0;
    // After two begins the first end leaves a count of 1 and keeps the dialog; the second reaches
    // 0 and closes it.
    if (--dialog->m_nNesting <= 0) {
        openDialog().reset();
        // Closing the dialog lets windows repaint, which may switch the
        // current score.
        SetCurrentScoreHeader(current);
        return 1;
    }
    // The outer operation's range, position and message are not restored: it goes on with 0 to
    // 1000 at 0, under the last text set.
    dialog->SetRange(0, 1000);
    dialog->SetPos(0);
    return 1;
}

int ProgressSetRange(int low, int high)
{
    releaseCancelled();
    CProgressDlg* dialog = openDialog().get();
    if (dialog == nullptr)
        return 0;
    // No pump follows, so setting the range runs no events and 1 means just that a dialog was
    // open.
    dialog->SetRange(low, high);
    return 1;
}

int ProgressSetStep(int step)
{
    releaseCancelled();
    CProgressDlg* dialog = openDialog().get();
    // The result is the previous step, so 0 can also mean that no dialog is open.
    return dialog ? dialog->SetStep(step) : 0;
}

int ProgressSetPos(int position)
{
    releaseCancelled();
    CProgressDlg* dialog = openDialog().get();
    if (dialog == nullptr)
        return 0;
    dialog->SetPos(position);
    // A 0 from here tells the operation to stop: the user cancelled while the events ran.
    return pump();
}

int ProgressDeltaPos(int delta)
{
    releaseCancelled();
    CProgressDlg* dialog = openDialog().get();
    if (dialog == nullptr)
        return 0;
    dialog->DeltaPos(delta);
    return pump();
}

int ProgressStepIt()
{
    releaseCancelled();
    CProgressDlg* dialog = openDialog().get();
    if (dialog == nullptr)
        return 0;
    dialog->StepIt();
    return pump();
}

int ProgressGetPos()
{
    releaseCancelled();
    CProgressDlg* dialog = openDialog().get();
    return dialog ? dialog->Pos() : 0;
}

int ProgressSetText(const std::string& text)
{
    releaseCancelled();
    CProgressDlg* dialog = openDialog().get();
    if (dialog == nullptr)
        return 0;
    dialog->SetMessageText(QString::fromStdString(text));
    return pump();
}

CProgressScope::CProgressScope(int messageId, bool cancel)
{
    // The result is dropped; an operation inside the scope learns of a cancel from its later
    // progress calls.
    ProgressBegin(messageId, cancel);
}

CProgressScope::~CProgressScope()
{
    // After a cancel this finds no dialog and does nothing more, so the scope can end either way.
    ProgressEnd();
}
