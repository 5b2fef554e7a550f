/*
 * Lets the user choose between a fixed spacing and a fixed number of systems per page, and checks
 * the number that goes with the choice. The radio buttons decide which field is enabled, and
 * accept() uses the same state to pick the field, its range and the member of the choice to write.
 * A bad number keeps the dialog open with nothing written. After OK the caller reads Arrangement()
 * to learn which member counts.
 */
#include "dialogs/score_layout/arrange_systems_dlg.h"

#include "dialogs/score_layout/arrange_systems_fields.h"
#include "dialogs/score_layout/score_layout_strings.h"
#include "images/ui_text.h"
#include "platform/message_box.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>
#include <string>

namespace
{

// The field has no parent yet; it passes to the dialog when its layout is installed there.
QLineEdit* numberField(const char* id, int value)
{
    auto* edit = new QLineEdit(QString::number(value));
    edit->setObjectName(id);
    edit->setMaximumWidth(80);
    return edit;
}

} // namespace

CArrangeSystemsDlg::CArrangeSystemsDlg(ArrangeSystemsChoice& choice, QWidget* parent)
    : QDialog(parent), m_Choice(choice)
{
    setWindowTitle(UiText(IDS_ARRANGE_SYSTEMS_CAPTION));
    m_pFixedSpacing = new QRadioButton(UiText(IDS_ARRANGE_FIXED_SPACING));
    m_pFixedSpacing->setObjectName("1193");
    m_pSystemsPerPage = new QRadioButton(UiText(IDS_ARRANGE_SYSTEMS_PER_PAGE));
    m_pSystemsPerPage->setObjectName("1194");
    m_pSpacing = numberField("1195", choice.m_nSpacing);
    m_pSystems = numberField("1186", choice.m_nSystemsPerPage);
    // The dialog always opens on fixed spacing, whatever numbers the choice brings.
    m_pFixedSpacing->setChecked(true);

    auto* grid = new QGridLayout;
    grid->addWidget(m_pFixedSpacing, 0, 0);
    grid->addWidget(m_pSpacing, 0, 1);
    grid->addWidget(m_pSystemsPerPage, 1, 0);
    grid->addWidget(m_pSystems, 1, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // One connection serves both buttons: they share a parent and so exclude each other, and
    // choosing either one toggles this one.
    connect(m_pFixedSpacing, &QRadioButton::toggled, this, [this] { enableFields(); });
    enableFields();
    // The keyboard starts in the spacing, its number selected: typing
    // replaces it.
    m_pSpacing->setFocus();
    m_pSpacing->selectAll();
}

void CArrangeSystemsDlg::enableFields()
{
    m_pSpacing->setEnabled(m_pFixedSpacing->isChecked());
    m_pSystems->setEnabled(!m_pFixedSpacing->isChecked());
}

// With systems per page chosen, "25" lies outside 1..20: the message names 1 and 20, the field
// gets the focus with its text selected, and the return skips QDialog::accept(), which would close
// the dialog. "12" is stored in m_nSystemsPerPage, and m_nSpacing keeps its old value.
void CArrangeSystemsDlg::accept()
{
    const int arrangement = m_pFixedSpacing->isChecked() ? kArrangeFixedSpacing : kArrangeSystemsPerPage;
    QLineEdit* edit = arrangement == kArrangeFixedSpacing ? m_pSpacing : m_pSystems;
    const ArrangeFieldRange range = ArrangeFieldRangeOf(arrangement);
    const std::optional<int> value = ReadArrangeField(edit->text().toStdString(), range);
    if (!value) {
        platform::Message message;
        message.textId = IDS_SCORE_LAYOUT_INTEGER_RANGE;
        message.captionId = IDS_SCORE_LAYOUT_PROGRAM_TITLE;
        message.icon = platform::MsgIcon::Warning;
        message.args = {std::to_string(range.m_nMin), std::to_string(range.m_nMax)};
        platform::ShowMessage(message);
        edit->setFocus();
        edit->selectAll();
        return;
    }
    if (arrangement == kArrangeFixedSpacing)
        m_Choice.m_nSpacing = *value;
    else
        m_Choice.m_nSystemsPerPage = *value;
    // Set only once the number has passed, so a rejected or cancelled dialog still answers 0.
    m_nArrangement = arrangement;
    QDialog::accept();
}
