/*
 * Shows the Error Report in a modal dialog with a read-only log that can be saved, copied and
 * cleared. ImgShowErrorReport fills the log through AppendStack before it runs the dialog, and
 * returns once the dialog is closed. Save and copy take the text the log holds at that moment, so
 * after a clear they work on an empty text.
 */
#include "images/error_report_dialog.h"

#include "images/error_report.h"
#include "images/image_strings.h"
#include "images/ui_text.h"
#include "platform/message_box.h"
#include "platform/replacement_file.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace
{

QPushButton* addButton(QHBoxLayout* row, int textId)
{
    // Created without a parent; the dialog becomes its owner when the row is added to the dialog's
    // layout.
    auto* button = new QPushButton(UiText(textId));
    row->addWidget(button);
    return button;
}

QString askSavePath(QWidget* parent)
{
    // The button's text doubles as the title, without the '&' that marks its shortcut key.
    return QFileDialog::getSaveFileName(parent, UiText(IDS_ERROR_REPORT_SAVE).remove('&'));
}

} // namespace

CErrorReportDlg::CErrorReportDlg(QWidget* parent)
    : QDialog(parent), m_pLog(new QPlainTextEdit), m_askSavePath(askSavePath)
{
    setWindowTitle(UiText(IDS_ERROR_REPORT_CAPTION));
    m_pLog->setReadOnly(true);
    auto* label = new QLabel(UiText(IDS_ERROR_REPORT_STACK));
    label->setBuddy(m_pLog);
    auto* buttons = new QHBoxLayout;
    QPushButton* close = addButton(buttons, IDS_ERROR_REPORT_CLOSE);
    connect(addButton(buttons, IDS_ERROR_REPORT_SAVE), &QPushButton::clicked, this,
            &CErrorReportDlg::SaveLog);
    connect(addButton(buttons, IDS_ERROR_REPORT_COPY), &QPushButton::clicked, this,
            &CErrorReportDlg::CopyLog);
    connect(addButton(buttons, IDS_ERROR_REPORT_CLEAR), &QPushButton::clicked, this,
            &CErrorReportDlg::ClearLog);
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_pLog);
    layout->addLayout(buttons);
}

void CErrorReportDlg::AppendStack(int count)
{
    const QString report = QString::fromStdString(ErrorReportText(count));
    if (report.isEmpty())
        return;
    // The edit box keeps its lines without their carriage returns.
    m_pLog->moveCursor(QTextCursor::End);
    // Text goes in at the cursor, which the user may have moved within the log, so the cursor is
    // set to the end first.
    m_pLog->insertPlainText(QString(report).remove('\r'));
    m_pLog->verticalScrollBar()->setValue(m_pLog->verticalScrollBar()->maximum());
}

QString CErrorReportDlg::LogText() const
{
    return m_pLog->toPlainText();
}

void CErrorReportDlg::SaveLog()
{
    const QString path = m_askSavePath(this);
    if (path.isEmpty())
        return;
    std::string error;
    // The text has plain "\n" line ends, as the log keeps them. Success is silent, a failure shows
    // the path and the reason, and the dialog stays open either way.
    if (!platform::ReplaceFileContents(path.toStdString(), LogText().toStdString(), &error))
        platform::ShowMessage(platform::Message{IDS_IMAGE_NOT_WRITTEN, IDS_IMAGE_ERROR_CAPTION,
                                                platform::MsgButtons::Ok, platform::MsgIcon::Error,
                                                {path.toStdString(), error}, {}});
}

void CErrorReportDlg::CopyLog()
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(LogText());
}

void CErrorReportDlg::ClearLog()
{
    m_pLog->clear();
}

int ImgShowErrorReport(int count)
{
    // A zero count returns before the beep, with no dialog made. A negative count goes on and
    // shows an empty log.
    if (count == 0)
        return 0;
    QApplication::beep();
    CErrorReportDlg dialog(QApplication::activeWindow());
    dialog.AppendStack(count);
    dialog.exec();
    return 1;
}
