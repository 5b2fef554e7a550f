#pragma once
// The progress dialog: the window of the progress display (platform/progress.h)
// on the screen. A modeless dialog with the message, a bar and, when the
// operation may be cancelled, a Cancel button (an icon otherwise); the main
// window's status bar mirrors the message and shows "Ready" when it closes.
//
// While a cancellable operation lets the interface run, user input to every
// other window is dropped (clicks, keys, drops and close requests), so no
// command can start in the middle of the operation; painting and timers go
// on. A modal box the operation itself opens meanwhile stays answerable.

#include "platform/progress.h"

#include <QDialog>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;

inline constexpr int IDS_READY = 57345;

class CProgressDlg : public QDialog
{
public:
    CProgressDlg(bool cancel, QWidget* parent);
    ~CProgressDlg() override;

    void SetMessageText(const QString& text);
    QString MessageText() const;
    // The bar's range and position; the bar moves when the position has
    // gone a twentieth of the range since it last moved, reaches an end, or
    // the range changes.
    void SetBar(int low, int high, int position);
    bool CancelAllowed() const { return m_bCancel; }

protected:
    // Cancel, Escape and the close box; ignored when the operation cannot be
    // cancelled.
    void reject() override;

private:
    // The bar moves when its position has gone 1/kBarMoves of its range.
    static constexpr int kBarMoves = 20;

    bool m_bCancel;
    bool m_bWaitCursor = true;
    QLabel* m_pMessage;
    QLabel* m_pIcon;
    QProgressBar* m_pBar;
    QPushButton* m_pCancel;
};

// The window the application installs with platform::SetProgressWindow.
class CProgressWindow : public platform::IProgressWindow
{
public:
    CProgressWindow();
    ~CProgressWindow() override;

    void Open(bool cancel) override;
    void Close() override;
    void ShowMessage(const std::string& text) override;
    void ShowBar(int low, int high, int position) override;
    void Pump() override;

    // The open dialog, or null.
    CProgressDlg* Dialog() const { return m_pDialog.get(); }

private:
    std::unique_ptr<CProgressDlg> m_pDialog;
};
