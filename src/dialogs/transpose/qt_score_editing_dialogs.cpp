/*
 * Puts three editing commands on the screen: each method makes the matching Qt dialog for the
 * length of one call and hands it to the free command function of the same name, which does the
 * work.
 */
#include "dialogs/transpose/qt_score_editing_dialogs.h"

#include "app/app_flags.h"
#include "dialogs/transpose/transpose_command.h"
#include "dialogs/transpose/transpose_dlg.h"

#include <QApplication>

namespace
{

class CQtTransposeDialog : public ITransposeDialog
{
public:
    bool ShowTransposeSheet(CTransposeSheet& sheet) override
    {
        CTransposeDlg dialog(sheet, QApplication::activeWindow());
        return dialog.exec() == QDialog::Accepted;
    }
};

} // namespace

CQtScoreEditingDialogs::CQtScoreEditingDialogs(HeaderHintFunction headerHint)
    : m_fnHeaderHint(std::move(headerHint))
{
}

void CQtScoreEditingDialogs::OnTranspose(CEMFDoc& doc)
{
    // The :: below is needed, since the bare name inside the class finds this method.
    CQtTransposeDialog dialog;
    ::OnTranspose(doc, dialog);
}

void CQtScoreEditingDialogs::OnScoreHeader(CEMFDoc& doc)
{
    CQtScoreHeaderDialog dialog(m_fnHeaderHint);
    std::uint32_t flags = GetAppFlags();
    ::OnScoreHeader(doc, dialog, flags);
    // Only the hint's own bit changes here; the word may have changed
    // meanwhile through other questions.
    if ((flags & kAppShowHeaderHint) == 0)
        SetAppFlag(kAppShowHeaderHint, false);
}

void CQtScoreEditingDialogs::OnArrangeSystems(CEMFDoc& doc)
{
    CQtArrangeSystemsDialog dialog;
    ::OnArrangeSystems(doc, dialog);
}
