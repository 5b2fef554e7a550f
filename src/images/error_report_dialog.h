#pragma once
// The Error Report dialog: the error stack of a failed scan, one entry per
// line pair with its code's text, with the log's save, copy and clear.

#include <QDialog>
#include <QString>
#include <functional>

class QPlainTextEdit;

class CErrorReportDlg : public QDialog
{
public:
    // Asks for the file the log is saved into; an empty answer saves nothing.
    using SavePathQuestion = std::function<QString(QWidget* parent)>;

    explicit CErrorReportDlg(QWidget* parent = nullptr);

    // Appends the report of `count` stack entries at the log's end and
    // scrolls there; nothing for a count of 0 or less.
    void AppendStack(int count);
    QString LogText() const;

    // Replaces the file dialog that Save Log asks with.
    void SetSavePathQuestion(SavePathQuestion question) { m_askSavePath = std::move(question); }

    // The buttons' actions.
    void SaveLog();
    void CopyLog();
    void ClearLog();

private:
    QPlainTextEdit* m_pLog;
    SavePathQuestion m_askSavePath;
};

// 0 for a count of 0; otherwise sounds the error beep and shows the Error
// Report modally with `count` stack entries (none for a negative count), and
// returns 1.
int ImgShowErrorReport(int count);
