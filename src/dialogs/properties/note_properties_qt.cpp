/*
 * Edits several tab records of a model through one shared set of controls. Changing tabs first
 * stores the controls into the record being left and then loads the new one, with m_nCurrent
 * telling whose values the controls hold. The beam tab swaps these controls for two radio buttons,
 * whose choice goes to the model only on OK. The other records are written on each tab change as
 * well as on OK.
 */
#include "dialogs/properties/note_properties_qt.h"

#include "dialogs/properties/properties_text_ids.h"
#include "dialogs/stem_prop_dlg.h"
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
#include <QTabBar>
#include <QVBoxLayout>

// The model is held by reference and must outlive the dialog. The controls are built first, then
// loaded with the first tab, and connected last.
CStemPropDlg::CStemPropDlg(CStemPropDlgModel& model, QWidget* parent)
    : QDialog(parent), m_Model(model)
{
    setWindowTitle(UiText(kIdsNoteProperties));
    auto* layout = new QVBoxLayout(this);
    m_pTabs = new QTabBar(this);
    layout->addWidget(m_pTabs);
    m_pDescription = new QLabel(this);
    layout->addWidget(m_pDescription);
    auto* valueRow = new QHBoxLayout;
    m_pSlider = new QSlider(Qt::Horizontal, this);
    m_pMirror = new QLineEdit(this);
    m_pMirror->setReadOnly(true);
    m_pMirror->setAlignment(Qt::AlignCenter);
    m_pMirror->setMaximumWidth(50);
    m_pPercent = new QLabel(QStringLiteral("%"), this);
    valueRow->addWidget(m_pSlider);
    valueRow->addWidget(m_pMirror);
    valueRow->addWidget(m_pPercent);
    layout->addLayout(valueRow);
    auto* dontUseRow = new QHBoxLayout;
    m_pDontUse = new QCheckBox(this);
    m_pBackToDefault = new QPushButton(UiText(kIdsBackToDefault), this);
    dontUseRow->addWidget(m_pDontUse);
    dontUseRow->addWidget(m_pBackToDefault);
    layout->addLayout(dontUseRow);
    m_pApplyToAll = new QCheckBox(this);
    layout->addWidget(m_pApplyToAll);
    auto* futureRow = new QHBoxLayout;
    m_pFutureFiles = new QCheckBox(UiText(kIdsFutureFiles), this);
    m_pResetDefaults = new QPushButton(UiText(kIdsResetDefaultsLower), this);
    futureRow->addWidget(m_pFutureFiles);
    futureRow->addWidget(m_pResetDefaults);
    layout->addLayout(futureRow);
    // Radio buttons with the same parent exclude each other, so checking one below clears the
    // other without a button group.
    m_pLeftBeam = new QRadioButton(UiText(kIdsLeftBeam), this);
    m_pRightBeam = new QRadioButton(UiText(kIdsRightBeam), this);
    layout->addWidget(m_pLeftBeam);
    layout->addWidget(m_pRightBeam);
    (model.BeamSide() == 0 ? m_pLeftBeam : m_pRightBeam)->setChecked(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);

    // Tabs are added in the order of the model's records, so a tab bar index is also an index into
    // Tabs(). The bar makes its first tab current by itself while nothing is connected yet, hence
    // the explicit showTab(0).
    for (const StemPropTab& tab : model.Tabs())
        m_pTabs->addTab(UiText(StemPropTextsOf(tab.nKind).nCaptionId));
    showTab(0);

    // m_nCurrent still names the tab being left when the signal arrives, so saving has to come
    // before showing: showTab() overwrites both the index and the controls.
    connect(m_pTabs, &QTabBar::currentChanged, this, [this](int index) {
        saveTab();
        showTab(index);
    });
    connect(m_pSlider, &QSlider::valueChanged, this,
            [this](int value) { m_pMirror->setText(QString::number(value)); });
    connect(m_pDontUse, &QCheckBox::toggled, this, [this] { enableValue(); });
    // Saved first because showTab() reloads every control from the record; edits that
    // BackToDefault() does not touch would otherwise be lost.
    connect(m_pBackToDefault, &QPushButton::clicked, this, [this] {
        saveTab();
        m_Model.BackToDefault(m_Model.Tabs().at(static_cast<std::size_t>(m_nCurrent)));
        showTab(m_nCurrent);
    });
    // Works on the tab's record directly; no control is reloaded afterwards.
    connect(m_pResetDefaults, &QPushButton::clicked, this, [this] {
        CStemPropDlgModel::ResetDefaults(m_Model.Tabs().at(static_cast<std::size_t>(m_nCurrent)));
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CStemPropDlg::saveTab()
{
    // No tab has been shown yet, so the controls belong to no record.
    if (m_nCurrent < 0)
        return;
    StemPropTab& tab = m_Model.Tabs().at(static_cast<std::size_t>(m_nCurrent));
    // On the beam tab the hidden slider and boxes hold nothing of its own, and the side is read
    // from the radio buttons in accept().
    if (tab.nKind == kStemPropBeam)
        return;
    // The edit only shows the slider: its value is the slider's.
    tab.nValue = m_pSlider->value();
    tab.bDontUse = m_pDontUse->isChecked();
    tab.bApplyToAll = m_pApplyToAll->isChecked();
    tab.bFutureFiles = m_pFutureFiles->isChecked();
}

// Makes `index` the current tab and loads its record into the controls. An index outside the
// records changes nothing, which covers a model without tabs and the bar's -1.
void CStemPropDlg::showTab(int index)
{
    if (index < 0 || index >= static_cast<int>(m_Model.Tabs().size()))
        return;
    m_nCurrent = index;
    const StemPropTab& tab = m_Model.Tabs().at(static_cast<std::size_t>(index));
    const bool beam = tab.nKind == kStemPropBeam;
    const StemPropTexts texts = StemPropTextsOf(tab.nKind);
    // The beam tab hides these three controls, so their old texts can stay.
    if (!beam) {
        m_pDescription->setText(UiText(texts.nDescriptionId));
        m_pDontUse->setText(UiText(texts.nDontUseId));
        m_pApplyToAll->setText(UiText(texts.nApplyToAllId));
    }
    for (QWidget* widget :
         {static_cast<QWidget*>(m_pSlider), static_cast<QWidget*>(m_pMirror),
          static_cast<QWidget*>(m_pPercent), static_cast<QWidget*>(m_pDescription),
          static_cast<QWidget*>(m_pDontUse), static_cast<QWidget*>(m_pApplyToAll),
          static_cast<QWidget*>(m_pFutureFiles), static_cast<QWidget*>(m_pBackToDefault),
          static_cast<QWidget*>(m_pResetDefaults)})
        widget->setVisible(!beam);
    m_pLeftBeam->setVisible(beam);
    m_pRightBeam->setVisible(beam);
    {
        // Setting the range can already move the old value: 80 under a new range of 0 to 50
        // becomes 50 and would be signalled before the tab's own value is in. The inner block ends
        // the silence right after the value is set.
        const QSignalBlocker block(m_pSlider);
        m_pSlider->setRange(tab.nMinimum, tab.nMaximum);
        m_pSlider->setValue(tab.nValue);
    }
    // The blocked signal did not update the mirror. It takes the slider's value and not the
    // record's, since the slider may have cut that to its range.
    m_pMirror->setText(QString::number(m_pSlider->value()));
    // toggled comes only when the state changes, so it cannot be relied on here; it is silenced
    // and enableValue() is called once at the end for either state.
    const QSignalBlocker block(m_pDontUse);
    m_pDontUse->setChecked(tab.bDontUse);
    m_pApplyToAll->setChecked(tab.bApplyToAll);
    m_pFutureFiles->setChecked(tab.bFutureFiles);
    enableValue();
}

// Greys the value controls while "don't use" is checked. The slider keeps its position, and
// saveTab() still stores it.
void CStemPropDlg::enableValue()
{
    const bool use = !m_pDontUse->isChecked();
    m_pSlider->setEnabled(use);
    m_pMirror->setEnabled(use);
    m_pPercent->setEnabled(use);
}

// The tab on show has not been saved by a tab change, so it is stored here before the dialog
// closes.
void CStemPropDlg::accept()
{
    saveTab();
    // Side 0 is left and 1 is right, as in the constructor's choice of button.
    m_Model.SetBeamSide(m_pRightBeam->isChecked() ? 1 : 0);
    QDialog::accept();
}
