/*
 * Runs the two-value properties dialog on a private copy of the caller's record. The constructor
 * builds two rows from the record's label ids and limits, hides what its flags ask for, fills the
 * controls and only then connects them. A moved slider, the None box and Back to Default all go
 * the same way: the handler changes m_Work, then showValues() writes the copy back into the
 * controls. The apply-to-all and future-files boxes are read only in accept(), which hands the
 * whole copy to the record.
 */
#include "dialogs/properties/object_properties_qt.h"

#include "dialogs/object_properties_dlg.h"
#include "dialogs/properties/properties_text_ids.h"
#include "images/ui_text.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

namespace
{

// Id 0 stands for "no text" and gives an empty string, so a record can do without a caption or
// label and UiText is not asked.
QString textOf(int id)
{
    return id != 0 ? UiText(id) : QString();
}

} // namespace

CObjectPropertiesDlg::CObjectPropertiesDlg(ObjectPropertiesDlg& record, QWidget* parent)
    : QDialog(parent), m_Record(record), m_Work(record)
{
    // Must come before showValues(): a QSlider silently cuts a value to its range, while the
    // mirror prints the number in m_Work as it is, so a value outside nMinimum..nMaximum would
    // show as two different numbers.
    m_Work.ClampValues();
    setWindowTitle(textOf(record.nCaptionId));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    const int labelIds[2] = {record.nFirstLabelId, record.nSecondLabelId};
    for (int row = 0; row < 2; ++row) {
        m_pLabels[row] = new QLabel(textOf(labelIds[row]), this);
        m_pSliders[row] = new QSlider(Qt::Horizontal, this);
        m_pSliders[row]->setRange(record.nMinimum, record.nMaximum);
        m_pMirrors[row] = new QLineEdit(this);
        m_pMirrors[row]->setReadOnly(true);
        m_pMirrors[row]->setAlignment(Qt::AlignCenter);
        m_pMirrors[row]->setMaximumWidth(60);
        grid->addWidget(m_pLabels[row], row, 0);
        grid->addWidget(m_pSliders[row], row, 1);
        grid->addWidget(m_pMirrors[row], row, 2);
    }
    m_pNone = new QCheckBox(UiText(kIdsNone), this);
    grid->addWidget(m_pNone, 2, 1);
    m_pBackToDefault = new QPushButton(UiText(kIdsBackToDefault), this);
    grid->addWidget(m_pBackToDefault, 2, 2);
    m_pApplyToAll = new QCheckBox(textOf(record.nCheckTextId).trimmed(), this);
    m_pApplyToAll->setChecked(record.bApplyToAll);
    layout->addWidget(m_pApplyToAll);
    auto* futureRow = new QHBoxLayout;
    m_pFutureFiles = new QCheckBox(UiText(kIdsFutureFilesQuestion), this);
    m_pResetDefaults = new QPushButton(UiText(kIdsResetDefaults), this);
    futureRow->addWidget(m_pFutureFiles);
    futureRow->addWidget(m_pResetDefaults);
    layout->addLayout(futureRow);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);

    // A child hidden explicitly before the dialog is shown stays hidden when the dialog appears;
    // the others come up with their parent.
    m_pNone->setVisible(!record.bHideNone);
    for (QWidget* widget : {static_cast<QWidget*>(m_pSliders[0]), static_cast<QWidget*>(m_pMirrors[0])})
        widget->setVisible(!record.bHideFirstRow);
    for (QWidget* widget : {static_cast<QWidget*>(m_pSliders[1]), static_cast<QWidget*>(m_pMirrors[1])})
        widget->setVisible(!record.bHideSecondRow);
    m_pLabels[0]->setVisible(!record.bHideFirstRow);
    m_pLabels[1]->setVisible(!record.bHideSecondRow);
    // Filled before the connections below exist, so opening the dialog runs none of the handlers.
    showValues();

    // MoveFirst() and MoveSecond() are the record's own rules, so the result is read back from
    // m_Work and both rows are redrawn, not just the one that moved.
    connect(m_pSliders[0], &QSlider::valueChanged, this, [this](int value) {
        m_Work.MoveFirst(value);
        showValues();
    });
    connect(m_pSliders[1], &QSlider::valueChanged, this, [this](int value) {
        m_Work.MoveSecond(value);
        showValues();
    });
    connect(m_pNone, &QCheckBox::toggled, this, [this](bool none) {
        m_Work.bNone = none;
        showValues();
    });
    connect(m_pBackToDefault, &QPushButton::clicked, this, [this] {
        m_Work.BackToDefault();
        showValues();
    });
    connect(m_pResetDefaults, &QPushButton::clicked, this, [this] { m_Work.ResetDefaults(); });
    // QDialog::accept is virtual, so this connection ends in the override below, which fills the
    // record.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CObjectPropertiesDlg::showValues()
{
    const int values[2] = {m_Work.nFirst, m_Work.nSecond};
    for (int row = 0; row < 2; ++row) {
        // Without the blocker setValue() would emit valueChanged and run MoveFirst() or
        // MoveSecond() for an update that did not come from the user.
        const QSignalBlocker block(m_pSliders[row]);
        m_pSliders[row]->setValue(values[row]);
        m_pMirrors[row]->setText(QString::number(values[row]));
    }
    const QSignalBlocker block(m_pNone);
    m_pNone->setChecked(m_Work.bNone);
    m_pSliders[1]->setEnabled(m_Work.SecondEnabled());
}

void CObjectPropertiesDlg::accept()
{
    m_Work.bApplyToAll = m_pApplyToAll->isChecked();
    m_Work.bFutureFiles = m_pFutureFiles->isChecked();
    // The record is filled before QDialog::accept() emits accepted(), so a listener to that signal
    // already finds the new values.
    m_Record = m_Work;
    QDialog::accept();
}
