#pragma once
// CScoreHeaderDlg: Edit > Score Header... on the screen. The title and
// composer (47 characters each) and the part name (127), whether each is
// shown, and "Set Font..." for the title's and the composer's font and
// colour. Texts are shown from and stored as the score's Windows-1252; the
// limits count its characters, so 47 accented letters store 47 bytes.
// Typing a field's first character ticks its box; nothing else does.
// Controls are named by their dialog ids for tests.

#include "vovdoc/commands/score_header_command.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

class CScoreHeaderDlg : public QDialog
{
public:
    // Shows `choice`; OK writes the dialog's values back into it.
    CScoreHeaderDlg(ScoreHeaderChoice& choice, QWidget* parent = nullptr);

    QLineEdit* Title() const { return m_pTitle; }
    QLineEdit* Composer() const { return m_pComposer; }
    QLineEdit* PartName() const { return m_pPartName; }
    QCheckBox* TitleShown() const { return m_pTitleShown; }
    QCheckBox* ComposerShown() const { return m_pComposerShown; }
    QCheckBox* PartNameShown() const { return m_pPartNameShown; }
    QPushButton* TitleFont() const { return m_pTitleFont; }
    QPushButton* ComposerFont() const { return m_pComposerFont; }
    // The fonts and colours as the dialog holds them (changed by "Set
    // Font...", stored only on OK).
    const ScoreHeaderChoice& Working() const { return m_Working; }

    void accept() override;

private:
    // The font chooser over one of the two fonts; OK replaces it.
    void chooseFont(FontDescription& font, std::uint32_t& colour);

    ScoreHeaderChoice& m_Choice;
    ScoreHeaderChoice m_Working;
    QLineEdit* m_pTitle = nullptr;
    QLineEdit* m_pComposer = nullptr;
    QLineEdit* m_pPartName = nullptr;
    QCheckBox* m_pTitleShown = nullptr;
    QCheckBox* m_pComposerShown = nullptr;
    QCheckBox* m_pPartNameShown = nullptr;
    QPushButton* m_pTitleFont = nullptr;
    QPushButton* m_pComposerFont = nullptr;
};
