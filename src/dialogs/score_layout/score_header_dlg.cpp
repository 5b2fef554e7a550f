/*
 * Edits the title, subtitle and part name of a score header, together with their visibility and
 * two fonts. Texts and check boxes live in the controls until OK, while font choices go straight
 * into m_Working as each chooser closes. accept() gathers the controls into m_Working and assigns
 * it to the caller's choice in one step, so Cancel drops the font changes too. Texts are code page
 * 1252 in the score and are converted on the way in and out.
 */
#include "dialogs/score_layout/score_header_dlg.h"

#include "dialogs/score_layout/header_font.h"
#include "dialogs/score_layout/score_layout_strings.h"
#include "images/ui_text.h"
#include "platform/text_codepage.h"
#include "view/ui/chord_font_dlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{

// Header-visibility bits of the score part.
constexpr std::uint8_t kTitleShownBit = 0x1;
constexpr std::uint8_t kComposerShownBit = 0x2;
constexpr std::uint8_t kPartNameShownBit = 0x4;

QString fromScore(const std::string& text)
{
    return QString::fromStdString(Cp1252ToUtf8(text));
}

// The edit's own limit counts UTF-16 units, while the score's limit is applied to the converted
// bytes, so the length is checked again here. Code page 1252 has one byte per character, so the
// cut cannot split one.
std::string toScore(const QLineEdit* edit, int most)
{
    std::string text = Utf8ToCp1252(edit->text().toStdString());
    if (text.size() > static_cast<std::size_t>(most))
        text.resize(static_cast<std::size_t>(most));
    return text;
}

// The limit also holds for text set by the program, so a longer stored text is shown cut to
// `most`.
QLineEdit* field(const char* id, const std::string& text, int most)
{
    auto* edit = new QLineEdit;
    edit->setObjectName(id);
    edit->setMaxLength(most);
    edit->setText(fromScore(text));
    return edit;
}

QCheckBox* box(const char* id, int textId, bool checked)
{
    auto* check = new QCheckBox(UiText(textId));
    check->setObjectName(id);
    check->setChecked(checked);
    return check;
}

// Typing that makes the field one character long ticks its box; setting
// the text from the program, or clearing it, leaves the box alone.
void tickOnFirstCharacter(QLineEdit* edit, QCheckBox* check)
{
    // textEdited is emitted for the user's edits but not for setText(). The check box is the
    // context object, so the connection ends when either widget is destroyed.
    QObject::connect(edit, &QLineEdit::textEdited, check, [check](const QString& text) {
        // Only the length after the edit counts: deleting from two characters to one ticks the box
        // as well, while pasting a word of five letters into an empty field does not.
        if (text.size() == 1)
            check->setChecked(true);
    });
}

} // namespace

CScoreHeaderDlg::CScoreHeaderDlg(ScoreHeaderChoice& choice, QWidget* parent)
    : QDialog(parent), m_Choice(choice), m_Working(choice)
{
    setWindowTitle(UiText(IDS_SCORE_HEADER_CAPTION));
    m_pTitle = field("1152", choice.m_strTitle, kMostTitleLength);
    // The controls say composer where the record says subtitle; both mean this one line, and
    // accept() writes it back to m_strSubtitle.
    m_pComposer = field("1153", choice.m_strSubtitle, kMostTitleLength);
    m_pPartName = field("1154", choice.m_strPartName, kMostPartNameLength);
    m_pTitleShown = box("1040", IDS_SCORE_HEADER_TITLE, (choice.m_bVisibility & kTitleShownBit) != 0);
    m_pComposerShown =
        box("1041", IDS_SCORE_HEADER_COMPOSER, (choice.m_bVisibility & kComposerShownBit) != 0);
    m_pPartNameShown =
        box("1042", IDS_SCORE_HEADER_PART_NAME, (choice.m_bVisibility & kPartNameShownBit) != 0);
    m_pTitleFont = new QPushButton(UiText(IDS_SCORE_HEADER_SET_FONT));
    m_pTitleFont->setObjectName("2012");
    m_pComposerFont = new QPushButton(UiText(IDS_SCORE_HEADER_SET_FONT));
    m_pComposerFont->setObjectName("2016");
    tickOnFirstCharacter(m_pTitle, m_pTitleShown);
    tickOnFirstCharacter(m_pComposer, m_pComposerShown);
    tickOnFirstCharacter(m_pPartName, m_pPartNameShown);

    auto* grid = new QGridLayout;
    grid->addWidget(m_pTitleShown, 0, 0);
    grid->addWidget(m_pTitle, 0, 1);
    grid->addWidget(m_pTitleFont, 0, 2);
    grid->addWidget(m_pComposerShown, 1, 0);
    grid->addWidget(m_pComposer, 1, 1);
    grid->addWidget(m_pComposerFont, 1, 2);
    auto* partLabel = new QLabel(UiText(IDS_SCORE_HEADER_PART_NAME_LABEL));
    // The buddy lets a shortcut in the label's text move the focus to the part name field.
    partLabel->setBuddy(m_pPartName);
    grid->addWidget(partLabel, 2, 0);
    grid->addWidget(m_pPartName, 2, 1);
    grid->addWidget(m_pPartNameShown, 3, 0);
    grid->setColumnMinimumWidth(1, 280);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
    // The call is virtual and reaches the override below, which collects the controls.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The title and composer lines each pass their own font and colour from m_Working. The
    // references stay valid because m_Working lives as long as the dialog.
    connect(m_pTitleFont, &QPushButton::clicked, this,
            [this] { chooseFont(m_Working.m_TitleFont, m_Working.m_dwTitleColour); });
    connect(m_pComposerFont, &QPushButton::clicked, this,
            [this] { chooseFont(m_Working.m_ComposerFont, m_Working.m_dwComposerColour); });
    // The keyboard starts in the title, as the first field of the dialog.
    m_pTitle->setFocus();
}

// Both references are changed together, and only after the chooser's OK. The next opening starts
// from what was chosen last, as the description is read again each time. The new font is written
// into the existing description, so the properties a QFont does not carry over are kept.
void CScoreHeaderDlg::chooseFont(FontDescription& font, std::uint32_t& colour)
{
    CChordFontDlg chooser(FontOfDescription(font), colour, this);
    if (chooser.exec() != QDialog::Accepted)
        return;
    WriteFontToDescription(chooser.CurrentFont(), font);
    colour = chooser.Colour();
}

void CScoreHeaderDlg::accept()
{
    m_Working.m_strTitle = toScore(m_pTitle, kMostTitleLength);
    m_Working.m_strSubtitle = toScore(m_pComposer, kMostTitleLength);
    m_Working.m_strPartName = toScore(m_pPartName, kMostPartNameLength);
    // The byte is built from the three boxes: title and part name ticked without composer give 0x1
    // | 0x4 = 0x5. The bits combine as int, hence the cast back to a byte.
    m_Working.m_bVisibility = static_cast<std::uint8_t>(
        (m_pTitleShown->isChecked() ? kTitleShownBit : 0) |
        (m_pComposerShown->isChecked() ? kComposerShownBit : 0) |
        (m_pPartNameShown->isChecked() ? kPartNameShownBit : 0));
    // Copies the texts, visibility, fonts and colours together, before the base call announces the
    // result to any listener.
    m_Choice = m_Working;
    QDialog::accept();
}
