#pragma once
// The small dialogs around a scan: the post-scan choice (182), the same
// choice on the scanner-interface road with Scan Next Page (20780), the
// next-page dialog (204), the wait for a transfer with the owner disabled
// and a Cancel button, and the real answers of the Scan dialog's questions.

#include "images/scan_dialog.h"

#include <QDialog>

// Answers of the post-scan choices.
inline constexpr int kChoiceSaveAndRecognize = 1;
inline constexpr int kChoiceOpenInEditor = 1024;
inline constexpr int kChoiceScanNextPage = 1025;
inline constexpr int kChoiceCancel = 2;

// A dialog of buttons, each ending it with its own answer.
class CAnswerDialog : public QDialog
{
public:
    struct Button {
        int answer;
        const char* caption;
    };
    CAnswerDialog(QWidget* parent, const QString& title, const QString& text,
                  std::initializer_list<Button> buttons);
    // Runs the dialog; the answer of the button pressed, 2 when closed.
    int Ask();
    // Presses the button of `answer`, as a click would.
    void Press(int answer);

private:
    int m_nAnswer = kChoiceCancel;
};

// Dialog 182: "Save As and Begin Recognition" (1), "Open Pages in Image
// Editor" (1024), Cancel (2).
class CScanChoiceDlg : public CAnswerDialog
{
public:
    explicit CScanChoiceDlg(QWidget* parent);
};

// Dialog 20780: as 182 with "Scan &Next Page" (1025).
class CScanUiChoiceDlg : public CAnswerDialog
{
public:
    explicit CScanUiChoiceDlg(QWidget* parent);
};

// Dialog 204: the pages scanned so far; "Next Page" (1), "Finish" (1024),
// Cancel (2).
class CNextPageDlg : public CAnswerDialog
{
public:
    CNextPageDlg(int scanned, QWidget* parent);
};

// Keeps the user interface going while a page is read: the owner window is
// disabled and a small window with Cancel stops the transfer. The device's
// own settings are the Scanner Settings dialog (scan_device_dialog.h).
class CQtScanWait : public IScanTransferWait
{
public:
    explicit CQtScanWait(QWidget* owner);
    ~CQtScanWait() override;
    bool ShowDeviceSettings(platform::IScanSession& session) override;
    void Wait(const std::function<void()>& cancel) override;
    void Finished() override;

private:
    struct State;
    QWidget* m_pOwner;
    std::shared_ptr<State> m_pState;
};

// The Scan dialog's questions as the program asks them.
class CQtScanDialogQuestions : public IScanDialogQuestions
{
public:
    explicit CQtScanDialogQuestions(QWidget* owner) : m_pOwner(owner) {}
    bool AskResetResolution(int proposal) override;
    int AskNextPage(int scanned) override;
    std::unique_ptr<IScanTransferWait> MakeWait() override;

private:
    QWidget* m_pOwner;
};
