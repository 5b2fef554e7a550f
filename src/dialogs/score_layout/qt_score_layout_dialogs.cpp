/*
 * Runs the two score layout dialogs modally and translates how they closed into the commands'
 * answers.
 */
#include "dialogs/score_layout/qt_score_layout_dialogs.h"

#include "dialogs/score_layout/arrange_systems_dlg.h"
#include "dialogs/score_layout/score_header_dlg.h"

#include <QApplication>

bool CQtScoreHeaderDialog::ScoreHeader(ScoreHeaderChoice& choice)
{
    CScoreHeaderDlg dialog(choice, QApplication::activeWindow());
    return dialog.exec() == QDialog::Accepted;
}

void CQtScoreHeaderDialog::HeaderHint(bool& dontShowAgain)
{
    // With no hint function the caller's flag keeps its value.
    if (m_fnHint)
        dontShowAgain = m_fnHint();
}

int CQtArrangeSystemsDialog::ArrangeSystems(ArrangeSystemsChoice& choice)
{
    CArrangeSystemsDlg dialog(choice, QApplication::activeWindow());
    // 0 means Cancel; after OK it is the arrangement that the dialog's accept() recorded.
    return dialog.exec() == QDialog::Accepted ? dialog.Arrangement() : 0;
}
