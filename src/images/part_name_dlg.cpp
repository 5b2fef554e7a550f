/*
 * Asks for a part name in a single text field; the caller fills it with SetName, runs the dialog
 * and reads Name.
 */
#include "images/part_name_dlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace
{

// The longest part name the field takes.
constexpr int kMaxPartName = 64;

} // namespace

CPartNameDlg::CPartNameDlg(QWidget* parent) : QDialog(parent), m_pName(new QLineEdit(this))
{
    setWindowTitle(QStringLiteral("Part Name"));
    m_pName->setObjectName(QStringLiteral("1152"));
    // The limit also cuts a longer text given to SetName, not just typing.
    m_pName->setMaxLength(kMaxPartName);
    auto* label = new QLabel(QStringLiteral("Part &Name"), this);
    // The buddy link makes the label's mnemonic, Alt+N, move the focus to the field.
    label->setBuddy(m_pName);
    auto* form = new QFormLayout;
    form->addRow(label, m_pName);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

void CPartNameDlg::SetName(const std::string& name)
{
    m_pName->setText(QString::fromStdString(name));
    // With the whole name selected, the first key typed replaces it.
    m_pName->selectAll();
}

std::string CPartNameDlg::Name() const
{
    return m_pName->text().toStdString();
}
