#include "dialogs/transpose/qt_score_editing_dialogs.h"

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

void CQtScoreEditingDialogs::OnTranspose(CEMFDoc& doc)
{
    CQtTransposeDialog dialog;
    ::OnTranspose(doc, dialog);
}

void CQtScoreEditingDialogs::OnScoreHeader(CEMFDoc& /*doc*/) {}

void CQtScoreEditingDialogs::OnArrangeSystems(CEMFDoc& /*doc*/) {}

void CQtScoreEditingDialogs::ShowErrorCheck(CEMFDoc& /*doc*/) {}

bool CQtScoreEditingDialogs::Offers(ScoreEditingCommand command) const
{
    return command == ScoreEditingCommand::Transpose;
}
