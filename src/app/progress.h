#pragma once
// The progress of long operations: one modeless dialog with a message, a bar
// and, when the operation allows it, a Cancel button, shared by nested
// operations (a MIDI rebuild inside a recognition shows on the recognition's
// dialog).
//
// Operations call the Progress functions; every function works on the one
// dialog and answers 0 when there is none. With cancel allowed, the step
// functions let the user interface run (paint, timers, the dialog itself)
// while user input to every other window is dropped, so no command can run in
// the middle of the operation; without cancel they process nothing.
//
// After Cancel every step function answers 0; the operation stops and calls
// ProgressEnd, which answers 0 too.

#include <QDialog>
#include <string>

class QLabel;
class QProgressBar;
class QPushButton;

inline constexpr int IDS_PROGRESS_MIDI_CREATION = 256;
inline constexpr int IDS_PROGRESS_LOADING_VOV = 257;
inline constexpr int IDS_PROGRESS_RECOGNITION = 258;
inline constexpr int IDS_PROGRESS_MIDI_TO_VOV_1 = 259;
inline constexpr int IDS_PROGRESS_SAVING_VOV = 260;
inline constexpr int IDS_PROGRESS_TRANSPOSITION = 261;
inline constexpr int IDS_PROGRESS_MIDI_TO_VOV_3 = 263;
inline constexpr int IDS_PROGRESS_PROCESSING = 268;
inline constexpr int IDS_READY = 57345;

// Opens the dialog with message `messageId` (cancel allowed when `cancel`),
// or nests into the open one: then the message changes, the bar restarts at
// 0 of 0..1000 and the open dialog keeps its own cancel setting. Returns 1, or
// the step result when nesting (0 after Cancel).
int ProgressBegin(int messageId, bool cancel);
// Leaves one level; the last level closes the dialog and shows "Ready" in the
// main window's status bar. An inner level restarts the bar and keeps the
// inner message. Returns 1, or 0 when there is no dialog (after Cancel).
int ProgressEnd();
// Bar range (16-bit bounds); returns 1.
int ProgressSetRange(int low, int high);
// Bar step for ProgressStepIt; returns the previous step (10 at first).
int ProgressSetStep(int step);
// Move the bar, then let the interface run: 1 to go on, 0 after Cancel.
int ProgressSetPos(int position);
int ProgressDeltaPos(int delta);
int ProgressStepIt();
// The bar position.
int ProgressGetPos();
// Replaces the message (the user's text is shown as it stands), then lets the
// interface run: 1 or 0.
int ProgressSetText(const std::string& text);

// For loads and saves, which hold the dialog for their whole run: opens one
// level on construction and closes it on destruction, so Begin/End pairs
// nested inside cannot close it early.
class CProgressScope
{
public:
    explicit CProgressScope(int messageId, bool cancel = false);
    ~CProgressScope();
    CProgressScope(const CProgressScope&) = delete;
    CProgressScope& operator=(const CProgressScope&) = delete;
};

// The dialog itself; made and ended only by the functions above.
class CProgressDlg : public QDialog
{
public:
    CProgressDlg(int messageId, bool cancel, QWidget* parent);
    ~CProgressDlg() override;

    // A message id of 0 keeps the current text.
    void SetMessage(int messageId);
    void SetMessageText(const QString& text);
    QString MessageText() const;
    bool CancelAllowed() const { return m_bCancel; }
    bool Cancelled() const { return m_bCancelled; }

    int m_nNesting = 0;

    // The progress bar's state, kept here with the rules of the bar: the
    // position stays inside the range, and a step past the top starts again
    // from the bottom.
    void SetRange(int low, int high);
    int SetStep(int step);
    int SetPos(int position);
    int DeltaPos(int delta);
    int StepIt();
    int Pos() const { return m_nPos; }
    int Low() const { return m_nLow; }
    int High() const { return m_nHigh; }

protected:
    void reject() override;

private:
    void ShowBar();
    void MirrorToStatusBar();

    bool m_bCancel;
    bool m_bCancelled = false;
    int m_nLow = 0;
    int m_nHigh = 1000;
    int m_nPos = 0;
    int m_nStep = 10;
    QLabel* m_pMessage;
    QLabel* m_pIcon;
    QProgressBar* m_pBar;
    QPushButton* m_pCancel;
};

// The open dialog, or null (tests look at it).
CProgressDlg* ProgressDialog();
