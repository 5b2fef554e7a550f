/*
 * Runs the repeats dialog modally and changes the caller's count only when it is accepted.
 */
#include "layout/ui/repeats_question.h"

#include "layout/ui/repeat_count_dialog.h"

bool CRepeatsDialogQuestion::AskRepeats(int& count)
{
    CRepeatCountDlg dialog(m_pParent);
    dialog.m_nRepeats = count;
    if (dialog.exec() != QDialog::Accepted)
        return false;
    count = dialog.m_nRepeats;
    return true;
}
