/*
 * Runs Trill Properties on a private copy of the caller's record. The mode buttons, the slider and
 * Back to Default change m_Work and then call showValues(), which sets the controls from the copy
 * again. The two check boxes stay outside that loop: they are filled once on opening and read once
 * in accept(), which assigns the copy to the record. Cancel leaves the record as it was.
 */
#include "dialogs/properties/trill_properties_qt.h"

#include "dialogs/properties/properties_text_ids.h"
#include "images/ui_text.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

CTrillPropDlg::CTrillPropDlg(TrillPropDlg& record, QWidget* parent)
    : QDialog(parent), m_Record(record), m_Work(record)
{
    setWindowTitle(UiText(kIdsTrillPropertiesCaption));
    auto* layout = new QVBoxLayout(this);
    const int modeIds[3] = {kIdsFixedDuration, kIdsVariableDuration, kIdsFixedDivisions};
    for (int mode = 0; mode < 3; ++mode) {
        m_pModes[mode] = new QRadioButton(UiText(modeIds[mode]), this);
        layout->addWidget(m_pModes[mode]);
        // The handler listens to clicked, not toggled: setChecked() in showValues() does not emit
        // clicked, so the mode buttons need no signal blocker. The button's place in modeIds is
        // the mode stored, so the third button, kIdsFixedDivisions, gives nMode 2.
        connect(m_pModes[mode], &QRadioButton::clicked, this, [this, mode] {
            m_Work.nMode = mode;
            showValues();
        });
    }
    auto* valueRow = new QHBoxLayout;
    m_pValueLabel = new QLabel(UiText(kIdsPermutationValue), this);
    m_pSlider = new QSlider(Qt::Horizontal, this);
    m_pSlider->setRange(kTrillMinValue, kTrillMaxValue);
    m_pMirror = new QLineEdit(this);
    m_pMirror->setReadOnly(true);
    m_pMirror->setAlignment(Qt::AlignCenter);
    m_pMirror->setMaximumWidth(50);
    valueRow->addWidget(m_pValueLabel);
    valueRow->addWidget(m_pSlider);
    valueRow->addWidget(m_pMirror);
    layout->addLayout(valueRow);
    m_pBackToDefault = new QPushButton(UiText(kIdsBackToDefault), this);
    layout->addWidget(m_pBackToDefault);
    m_pAllTrills = new QCheckBox(UiText(kIdsAllTrills), this);
    m_pFutureFiles = new QCheckBox(UiText(kIdsFutureFilesQuestion), this);
    m_pResetDefaults = new QPushButton(UiText(kIdsResetDefaults), this);
    layout->addWidget(m_pAllTrills);
    auto* futureRow = new QHBoxLayout;
    futureRow->addWidget(m_pFutureFiles);
    futureRow->addWidget(m_pResetDefaults);
    layout->addLayout(futureRow);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    m_pAllTrills->setChecked(record.bApplyToAll);
    m_pFutureFiles->setChecked(record.bFutureFiles);
    // Comes after all the controls it touches are created and before the slider is connected, so
    // the first fill does not count as a move.
    showValues();

    connect(m_pSlider, &QSlider::valueChanged, this, [this](int value) {
        m_Work.nValue = value;
        showValues();
    });
    connect(m_pBackToDefault, &QPushButton::clicked, this, [this] {
        m_Work.BackToDefault();
        showValues();
    });
    // A static call: it has no access to m_Work, so the values on display stay as they are, and no
    // redraw follows.
    connect(m_pResetDefaults, &QPushButton::clicked, this, [] { TrillPropDlg::ResetDefaults(); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CTrillPropDlg::showValues()
{
    // nMode is used directly as an index and must be 0, 1 or 2. Checking one button unchecks the
    // other two, as radio buttons with the same parent exclude each other.
    m_pModes[m_Work.nMode]->setChecked(true);
    // Keeps setValue() from emitting valueChanged, whose handler would call this method again from
    // within itself.
    const QSignalBlocker block(m_pSlider);
    m_pSlider->setValue(m_Work.nValue);
    m_pMirror->setText(QString::number(m_Work.nValue));
    // The label is greyed together with the slider and its mirror, so the whole row shows whether
    // the current mode uses the value.
    for (QWidget* widget : {static_cast<QWidget*>(m_pSlider), static_cast<QWidget*>(m_pMirror),
                            static_cast<QWidget*>(m_pValueLabel)})
        widget->setEnabled(m_Work.ValueEnabled());
}

void CTrillPropDlg::accept()
{
    m_Work.bApplyToAll = m_pAllTrills->isChecked();
    m_Work.bFutureFiles = m_pFutureFiles->isChecked();
    // Assigned before the base call, so the record is complete by the time accepted() is emitted.
    m_Record = m_Work;
    QDialog::accept();
}
