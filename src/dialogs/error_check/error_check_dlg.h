#pragma once
// CErrorCheckDlg: the modeless "Error Check" window over CErrorCheck, and
// CQtErrorCheckWindow, the one window of the program behind
// IErrorCheckWindow. Controls carry their dialog ids as object names
// ("1024", "1090").

#include "dialogs/error_check/error_check.h"
#include "dialogs/score_editing_dialogs.h"

#include <QDialog>
#include <QPointer>
#include <functional>

class QLabel;
class QPushButton;

class CErrorCheckDlg : public QDialog
{
public:
    CErrorCheckDlg(IErrorCheckHost& host, QWidget* owner);

    CErrorCheck& Check() { return m_Check; }
    // Runs the check with the wait cursor and shows its report; 1 at the
    // end of the score.
    int RunCheck();
    // Shows the model's report and the first button's state.
    void ShowReport();

protected:
    bool event(QEvent* event) override;

private:
    void onFirstButton();
    void onQuit();
    // The end of the check: positions reset, "Error check has been
    // finished." and the window closed.
    void finish();

    IErrorCheckHost& m_Host;
    CErrorCheck m_Check;
    QPushButton* m_pFirst = nullptr;
    QLabel* m_pMessage = nullptr;
    QLabel* m_pMeasure = nullptr;
    QLabel* m_pVoice = nullptr;
    QLabel* m_pPart = nullptr;
    QLabel* m_pScorePart = nullptr;
};

class CQtErrorCheckWindow : public IErrorCheckWindow
{
public:
    // `owner` gives the window's owner, the main window, when it is made.
    CQtErrorCheckWindow(IErrorCheckHost& host, std::function<QWidget*()> owner);
    ~CQtErrorCheckWindow() override;

    void ShowErrorCheck(CEMFDoc& doc) override;
    // The window while it exists.
    CErrorCheckDlg* Window() const { return m_pWindow.data(); }

private:
    IErrorCheckHost& m_Host;
    std::function<QWidget*()> m_Owner;
    QPointer<CErrorCheckDlg> m_pWindow;
};

// Shows "Error check has been finished." with an information icon.
void ShowErrorCheckFinished();
