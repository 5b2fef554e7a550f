#pragma once
// The Error Check: walks a score measure by measure from its stored
// position and stops at the first measure in which a voice holds more or
// fewer beats than the time signature; its first button resumes or ignores.
// The window above shows what this object holds.

#include "dialogs/error_check/error_check_host.h"

#include <string>

class CEMFDoc;
class CScore;
struct ErrorCheckPosition;

// The first button: "Resume" checks the measure again, "Ignore" goes past
// it, and it is disabled while no score document is active.
enum class ErrorCheckButton { Resume = 0, Ignore = 1, Disabled = 2 };

// What the window shows of the measure the check stopped at; numbers as
// the user reads them, empty where there is none.
struct ErrorCheckReport {
    int messageId = 0;
    std::string measure;
    std::string voices;
    std::string part;
    std::string scorePart;
};

class CErrorCheck
{
public:
    explicit CErrorCheck(IErrorCheckHost& host) : m_Host(host) {}

    // The document under examination, forgotten (and the button disabled)
    // once it is no longer open: the check never keeps a closed score.
    CEMFDoc* Document();
    void SetDocument(CEMFDoc* doc) { m_pDoc = doc; }
    ErrorCheckButton Button() const { return m_eButton; }
    const ErrorCheckReport& Report() const { return m_Report; }

    // From the document's stored position to the first faulty measure (0,
    // the measure highlighted and the button "Ignore") or to the end of the
    // score (1). Without a document there is nothing to walk: 1.
    int RunCheck();
    // The measure of the work cursor's stave between the records at `start`
    // and `end` (both in it) under the time signature; 1 when it is correct,
    // else the report is filled and 0.
    int CheckMeasure(int start, int end, int top, int bottom);

    // The first button: "Ignore" passes the measure first, "Resume" checks it
    // again; then the walk. -1 when disabled, else RunCheck's answer.
    int PressButton();
    // The window became active: the active score document is examined, the
    // button offers "Resume" (or still "Ignore" when the window shows for the
    // first time at a problem) and the edit modes are left; without a score
    // document the button is disabled.
    void Activate();
    // The window lost activation: the document is forgotten, and the user
    // comes back to resume the same measure.
    void Deactivate();

private:
    ErrorCheckPosition* position();
    int checkStave(CScore& score, int& top, int& bottom);
    void highlight(CScore& score, int start, int end);

    IErrorCheckHost& m_Host;
    CEMFDoc* m_pDoc = nullptr;
    ErrorCheckButton m_eButton = ErrorCheckButton::Resume;
    ErrorCheckReport m_Report;
    // The opening and closing barline of the measure being checked; -1 none.
    int m_nOpenBar = -1;
    int m_nCloseBar = -1;
};

// Every open score document's position back at its start, highlight off,
// and its views redrawn.
void ResetErrorCheckPositions(IErrorCheckHost& host);
