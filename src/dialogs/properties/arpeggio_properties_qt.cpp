/*
 * Shows an arpeggio record in a dialog and writes it back on OK. The constructor fills the
 * controls from the record, and from then on the edits live in the controls alone until accept()
 * copies them, so Cancel leaves the record as it was.
 */
#include "dialogs/properties/arpeggio_properties_qt.h"

#include "dialogs/properties/properties_text_ids.h"
#include "images/ui_text.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

// The record is held by reference and must outlive the dialog.
CArpeggioPropDlg::CArpeggioPropDlg(ArpeggioPropDlg& record, QWidget* parent)
    : QDialog(parent), m_Record(record)
{
    setWindowTitle(UiText(kIdsArpeggioPropertiesCaption));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    m_pSlider = new QSlider(Qt::Horizontal, this);
    // The range comes before the value, since a slider cuts a value to the range it has at that
    // moment.
    m_pSlider->setRange(0, kArpeggioPositions - 1);
    m_pSlider->setTickPosition(QSlider::TicksBelow);
    // Qt's page step of 10 would jump from one end of this short range to the other.
    m_pSlider->setPageStep(1);
    m_pSlider->setValue(record.nPosition);
    grid->addWidget(m_pSlider, 0, 0, 1, 3);
    grid->addWidget(new QLabel(UiText(kIdsNoArpeggio), this), 1, 0, Qt::AlignLeft);
    grid->addWidget(new QLabel(UiText(kIdsHalfArpeggio), this), 1, 1, Qt::AlignCenter);
    grid->addWidget(new QLabel(UiText(kIdsFullArpeggio), this), 1, 2, Qt::AlignRight);
    m_pBackToDefault = new QPushButton(UiText(kIdsBackToDefault), this);
    layout->addWidget(m_pBackToDefault);
    m_pAll = new QCheckBox(UiText(kIdsAllArpeggios), this);
    m_pAll->setChecked(record.bApplyToAll);
    layout->addWidget(m_pAll);
    auto* futureRow = new QHBoxLayout;
    m_pFutureFiles = new QCheckBox(UiText(kIdsFutureFilesQuestion), this);
    m_pFutureFiles->setChecked(record.bFutureFiles);
    m_pResetDefaults = new QPushButton(UiText(kIdsResetDefaults), this);
    futureRow->addWidget(m_pFutureFiles);
    futureRow->addWidget(m_pResetDefaults);
    layout->addLayout(futureRow);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);

    // The default is worked out in a temporary record and only the slider takes it, so the change
    // still waits for OK.
    connect(m_pBackToDefault, &QPushButton::clicked, this, [this] {
        ArpeggioPropDlg fromDefault;
        fromDefault.BackToDefault();
        m_pSlider->setValue(fromDefault.nPosition);
    });
    // Acts at once and not through the record: Cancel does not take it back, and the slider stays
    // where it is.
    connect(m_pResetDefaults, &QPushButton::clicked, this, [] { ArpeggioPropDlg::ResetDefaults(); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Runs for the OK button too, because QDialog::accept is virtual. The record is filled before the
// base call closes the dialog, so whoever waits for the result finds it complete.
void CArpeggioPropDlg::accept()
{
    m_Record.nPosition = m_pSlider->value();
    m_Record.bApplyToAll = m_pAll->isChecked();
    m_Record.bFutureFiles = m_pFutureFiles->isChecked();
    QDialog::accept();
}
