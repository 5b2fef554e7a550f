/*
 * Puts the progress of a long operation on the screen. CProgressWindow holds at most one
 * CProgressDlg: Open makes it, Close destroys it, and between them messages, bar positions and
 * event pumping go to it, or nowhere while there is none. Pump handles waiting events under an
 * application-wide filter, and a press of Cancel handled there ends in CProgressDlg::reject, which
 * hides the dialog and calls platform::ProgressCancel. m_bWaitCursor records whether the dialog's
 * wait cursor is still on Qt's override stack, so reject and the destructor between them take it
 * off once.
 */
#include "progress_dialog.h"

#include "main_window.h"
#include "msg_box_ex.h"
#include "platform/string_table.h"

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
#include <cstdlib>

namespace
{

// Shortcuts are listed beside the keys because Qt can run a menu command from a Shortcut event
// without any widget getting the key press.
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

// Drops input meant for any window but the progress dialog while it lives.
class CInputBlocker : public QObject
{
public:
    explicit CInputBlocker(const CProgressDlg* dialog) : m_pDialog(dialog)
    {
        // Installed on the application object, the filter sees an event before its target does;
        // returning true there drops it.
        qApp->installEventFilter(this);
    }
    ~CInputBlocker() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        return isUserInput(event) && !allowed(watched);
    }

private:
    // The progress dialog, and a modal box the operation itself opened
    // meanwhile (it must be answerable, and blocks the rest on its own).
    bool allowed(const QObject* target) const
    {
        // Asked anew for each event, since the box can open or close while events are being
        // handled.
        const QWidget* modal = QApplication::activeModalWidget();
        if (const auto* widget = qobject_cast<const QWidget*>(target))
            return widget == m_pDialog || m_pDialog->isAncestorOf(widget) ||
                   (modal != nullptr && (widget == modal || modal->isAncestorOf(widget)));
        // Qt hands mouse and key input to the native QWindow first and then to the widget inside
        // it, so both forms of the dialog have to pass.
        if (const auto* window = qobject_cast<const QWindow*>(target))
            return window == m_pDialog->windowHandle() ||
                   (modal != nullptr && window == modal->windowHandle());
        // Other targets, such as the QAction a menu shortcut is sent to, are refused.
        return false;
    }

    // Not owned; the dialog must outlive the blocker.
    const CProgressDlg* m_pDialog;
};

// Looks for an existing bar, because QMainWindow::statusBar() would create one in a window that
// has none. Answers null without a main window or a bar.
QStatusBar* mainStatusBar()
{
    auto* frame = qobject_cast<QMainWindow*>(GetMainWindow());
    return frame ? frame->findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void showStatus(const QString& text)
{
    if (QStatusBar* bar = mainStatusBar()) {
        bar->showMessage(text);
        // Painted at once, as the operation may not return to the event loop for a long time.
        bar->repaint();
    }
}

} // namespace

CProgressDlg::CProgressDlg(bool cancel, QWidget* parent)
    : QDialog(parent), m_bCancel(cancel), m_pMessage(new QLabel(this)), m_pIcon(new QLabel(this)),
      m_pBar(new QProgressBar(this)), m_pCancel(new QPushButton(this))
{
    setModal(false);
    Qt::WindowFlags flags = Qt::Dialog | Qt::WindowTitleHint;
    if (cancel)
        flags |= Qt::WindowCloseButtonHint;
    // Has to come before show(), because changing the flags of a visible widget hides it.
    setWindowFlags(flags);
    setWindowTitle(QString::fromUtf8(platform::LoadString(IDS_APP_TITLE)));

    m_pMessage->setObjectName(QStringLiteral("message"));
    // Keeps Qt from reading a message that contains markup characters as rich text.
    m_pMessage->setTextFormat(Qt::PlainText);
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
    // Pushed on Qt's cursor stack; m_bWaitCursor starts true to match.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    show();
    raise();
    repaint();
}

CProgressDlg::~CProgressDlg()
{
    // False after Cancel: a second restore would remove an override cursor set by someone else.
    if (m_bWaitCursor)
        QApplication::restoreOverrideCursor();
}

void CProgressDlg::SetMessageText(const QString& text)
{
    m_pMessage->setText(text);
    // Without cancel nothing else paints until the operation ends.
    m_pMessage->repaint();
}

QString CProgressDlg::MessageText() const
{
    return m_pMessage->text();
}

void CProgressDlg::SetBar(int low, int high, int position)
{
    // The steps of a run come far oftener than an eye follows them, and
    // drawing the bar at each took a fifth of a page's recognition: the bar
    // moves when its position has gone a visible part of its range or
    // reaches an end, and shows the position it had last until then.
    const bool newRange = low != m_pBar->minimum() || high != m_pBar->maximum();
    // Widened before subtracting, so a range wider than an int does not overflow. With 0 to 1000
    // and the bar at 0, position 49 gives 49 * 20 = 980 and is skipped, while 50 gives 1000 and is
    // drawn.
    const long long span = std::max(1LL, static_cast<long long>(high) - low);
    const bool farEnough =
        std::llabs(static_cast<long long>(position) - m_pBar->value()) * kBarMoves >= span;
    if (!newRange && !farEnough && position > low && position < high)
        return;
    // The range goes first, because QProgressBar ignores a value outside its current range.
    m_pBar->setRange(low, high);
    m_pBar->setValue(position);
}

void CProgressDlg::reject()
{
    // A hidden dialog has already been cancelled, so the cancel is reported once.
    if (!m_bCancel || isHidden())
        return;
    hide();
    if (m_bWaitCursor) {
        QApplication::restoreOverrideCursor();
        m_bWaitCursor = false;
    }
    // Called last, when the dialog is hidden and the cursor restored. The dialog object itself
    // stays until the window drops it.
    platform::ProgressCancel();
}

CProgressWindow::CProgressWindow() = default;

CProgressWindow::~CProgressWindow() = default;

void CProgressWindow::Open(bool cancel)
{
    // If a dialog is still held, the new one is built before the old one is destroyed.
    m_pDialog = std::make_unique<CProgressDlg>(cancel, GetMainWindow());
}

void CProgressWindow::Close()
{
    m_pDialog.reset();
    showStatus(QString::fromUtf8(platform::LoadString(IDS_READY)));
}

// After Cancel the dialog is hidden but still held, so messages go on reaching the status bar.
void CProgressWindow::ShowMessage(const std::string& text)
{
    if (!m_pDialog)
        return;
    const QString message = QString::fromStdString(text);
    m_pDialog->SetMessageText(message);
    showStatus(message);
}

void CProgressWindow::ShowBar(int low, int high, int position)
{
    if (m_pDialog)
        m_pDialog->SetBar(low, high, position);
}

void CProgressWindow::Pump()
{
    if (!m_pDialog)
        return;
    // The filter lasts for this call only; its destructor removes it on return.
    CInputBlocker blocker(m_pDialog.get());
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}
