/*
 * Builds the dialog for the number of repeats and moves that number between m_nRepeats and the
 * spin box: into the box when the dialog is shown, back out only on OK.
 */
#include "layout/ui/repeat_count_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

CRepeatCountDlg::CRepeatCountDlg(QWidget* parent)
    : QDialog(parent), m_pRepeats(new QSpinBox(this))
{
    setWindowTitle(tr("Repeats"));
    m_pRepeats->setRange(kFewest, kMost);
    auto* label = new QLabel(tr("&Select how many repeats for this ending:"), this);
    // The buddy lets the label's Alt shortcut put the focus in the box.
    label->setBuddy(m_pRepeats);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CRepeatCountDlg::accept);
    // Cancel goes straight to QDialog, so m_nRepeats keeps the caller's number.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_pRepeats);
    layout->addWidget(buttons);
}

void CRepeatCountDlg::showEvent(QShowEvent* event)
{
    // A caller's 0 shows as 1 and 25 as 10.
    m_pRepeats->setValue(std::clamp(m_nRepeats, kFewest, kMost));
    m_pRepeats->selectAll();
    QDialog::showEvent(event);
}

void CRepeatCountDlg::accept()
{
    // A number typed but not yet taken is taken now, or put back to the last
    // one in range.
    m_pRepeats->interpretText();
    m_nRepeats = m_pRepeats->value();
    QDialog::accept();
}
