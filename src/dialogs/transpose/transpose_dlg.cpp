/*
 * Builds the two-page Transpose dialog and keeps its controls and a CTransposeSheet in step. The
 * constructor makes the pages, fills the controls from the sheet and only then connects the
 * signals. After that, a changed control writes its value into the sheet and showSheet() redraws
 * every control from it, so the sheet is the one source of truth. m_bShowing stops that redraw
 * from being taken for user input. Values reach the sheet at once, so OK only checks the measure
 * range, and Cancel closes without taking anything back.
 */
#include "dialogs/transpose/transpose_dlg.h"

#include "dialogs/transpose/transpose_preview_widget.h"
#include "images/ui_text.h"
#include "platform/message_box.h"

#include <QAbstractSlider>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace
{

constexpr int kIdsTranspose = 24609;
constexpr int kIdsTypePage = 48600;
constexpr int kIdsLimitsPage = 48601;
// Base id of a run of consecutive texts. The page code adds the type value to it, so text order
// and type values must agree; the direction, strategy and range runs are indexed in a similar way.
constexpr int kIdsTypes = 48602; // Clef, Key, Change Pitch
constexpr int kIdsMoveNotes = 48605;
constexpr int kIdsDirections = 48606; // Up, Down, Closest
constexpr int kIdsHalfSteps = 48609;
constexpr int kIdsEnharmonic = 48610;
constexpr int kIdsOctaves = 48611;
constexpr int kIdsAdjustStems = 48612;
constexpr int kIdsTransposeSymbols = 48613;
constexpr int kIdsAskNewChordSymbol = 48614;
constexpr int kIdsMoveRests = 48615;
constexpr int kIdsStrategy = 48616;
constexpr int kIdsStrategies = 48617; // Keep Line-Space, Link Accidentals to Key
constexpr int kIdsRanges = 48619;     // Entire Score, Selected Area, Measure
constexpr int kIdsFrom = 48622;
constexpr int kIdsThrough = 48623;
constexpr int kIdsPart = 48624;
constexpr int kIdsVoice = 48625;
constexpr int kIdsAllParts = 48626;
constexpr int kIdsAllVoices = 48627;
constexpr int kIdsVoiceN = 48628;
constexpr int kIdsIntegerRange = 48629;

// The direction radios by button id, in the order of their texts.
constexpr int kDirections[] = {kUp, kDown, kClosest};

// Hands back the pointer with its concrete type, so a new widget can be named and assigned to its
// member in one expression.
template <class Widget> Widget* named(Widget* widget, int id)
{
    widget->setObjectName(QString::number(id));
    return widget;
}

// The buddy link lets a mnemonic in the label's text move the focus to the field. The label is
// made without a parent and gets one when its layout is installed on a page.
QLabel* labelFor(int textId, QWidget* buddy)
{
    auto* label = new QLabel(UiText(textId));
    label->setBuddy(buddy);
    return label;
}

} // namespace

// The sheet is held by reference and the signal handlers keep references into it, so it must
// outlive the dialog.
CTransposeDlg::CTransposeDlg(CTransposeSheet& sheet, QWidget* parent)
    : QDialog(parent), m_Sheet(sheet)
{
    setWindowTitle(UiText(kIdsTranspose));
    m_pTabs = new QTabWidget(this);
    // The page order matters: accept() brings the limits page forward by its index, 1.
    m_pTabs->addTab(makeTypePage(), UiText(kIdsTypePage));
    m_pTabs->addTab(makeLimitsPage(), UiText(kIdsLimitsPage));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("1"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("2"));
    // QDialog::accept is virtual, so OK runs the range check in CTransposeDlg::accept() although
    // the base method is named here.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pTabs);
    layout->addWidget(buttons);
    showSheet();
    connectControls();
    // The key or clef is what the sheet is opened for: the arrow keys move it.
    m_pScroll->setFocus();
}

// Widgets are created without parents; the grid gives them to the page, and addTab() gives the
// page to the tab widget. All the controls set here are used by showSheet(), so none may be left
// null.
QWidget* CTransposeDlg::makeTypePage()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    // Each set of radios needs its own group. Without groups, the type and direction radios, which
    // share a parent, would exclude each other.
    m_pTypes = new QButtonGroup(page);
    auto* types = new QVBoxLayout;
    for (int type = kTransposeClef; type <= kTransposePitch; ++type) {
        auto* radio = named(new QRadioButton(UiText(kIdsTypes + type)), 1056 + type);
        // The type value is the button's id, so idClicked passes it straight to SetType() and
        // showSheet() finds the radio by it.
        m_pTypes->addButton(radio, type);
        types->addWidget(radio);
    }
    types->addStretch();
    grid->addLayout(types, 0, 0);

    m_pScroll = named(new QScrollBar(Qt::Vertical), 1168);
    // The value is taken when the thumb is let go.
    m_pScroll->setTracking(false);
    m_pScroll->setSingleStep(1);
    m_pPreview = new CTransposePreviewWidget;
    m_pMajor = named(new QLabel, 1089);
    m_pMinor = named(new QLabel, 1090);
    auto* preview = new QGridLayout;
    preview->addWidget(m_pScroll, 0, 0, 3, 1);
    preview->addWidget(m_pPreview, 0, 1);
    preview->addWidget(m_pMajor, 1, 1);
    preview->addWidget(m_pMinor, 2, 1);
    grid->addLayout(preview, 0, 1);

    m_pMoveNotes = named(new QCheckBox(UiText(kIdsMoveNotes)), 1040);
    m_pDirections = new QButtonGroup(page);
    auto* directions = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        auto* radio = named(new QRadioButton(UiText(kIdsDirections + i)), 1059 + i);
        // Here the button id is the direction constant, not the loop index: i = 0 takes text 48606
        // and object name 1059, but id kUp. This lets checkedId() be stored as a direction.
        m_pDirections->addButton(radio, kDirections[i]);
        directions->addWidget(radio);
    }
    grid->addWidget(m_pMoveNotes, 1, 0);
    grid->addLayout(directions, 1, 1);

    m_pHalfSteps = named(new QSpinBox, 1152);
    m_pHalfSteps->setRange(-kMostHalfSteps, kMostHalfSteps);
    grid->addWidget(labelFor(kIdsHalfSteps, m_pHalfSteps), 2, 0);
    grid->addWidget(m_pHalfSteps, 2, 1);
    m_pEnharmonic = named(new QCheckBox(UiText(kIdsEnharmonic)), 1041);
    grid->addWidget(m_pEnharmonic, 3, 1);
    m_pOctaves = named(new QSpinBox, 1153);
    m_pOctaves->setRange(-kMostOctaves, kMostOctaves);
    grid->addWidget(labelFor(kIdsOctaves, m_pOctaves), 4, 0);
    grid->addWidget(m_pOctaves, 4, 1);

    m_pAdjustStems = named(new QCheckBox(UiText(kIdsAdjustStems)), 1042);
    m_pSymbols = named(new QCheckBox(UiText(kIdsTransposeSymbols)), 1043);
    m_pAskSymbol = named(new QCheckBox(UiText(kIdsAskNewChordSymbol)), 1044);
    m_pMoveRests = named(new QCheckBox(UiText(kIdsMoveRests)), 1045);
    grid->addWidget(m_pAdjustStems, 5, 0);
    grid->addWidget(m_pSymbols, 5, 1);
    grid->addWidget(m_pMoveRests, 6, 0);
    grid->addWidget(m_pAskSymbol, 6, 1);

    m_pStrategy = named(new QComboBox, 1136);
    // The item index is stored as m_nStrategy, so the order of the two items is part of the
    // setting's meaning.
    m_pStrategy->addItem(UiText(kIdsStrategies));
    m_pStrategy->addItem(UiText(kIdsStrategies + 1));
    grid->addWidget(labelFor(kIdsStrategy, m_pStrategy), 7, 0);
    grid->addWidget(m_pStrategy, 7, 1);
    return page;
}

// The measure limits and part names are read once, here; a later change to them in the sheet would
// not reach these controls.
QWidget* CTransposeDlg::makeLimitsPage()
{
    const TransposeSheetChoice& choice = m_Sheet.Choice();
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    m_pRanges = new QButtonGroup(page);
    for (int range = kRangeEntireScore; range <= kRangeMeasures; ++range) {
        // The range value serves as text offset, object name offset, button id and grid row at
        // once.
        auto* radio = named(new QRadioButton(UiText(kIdsRanges + range)), 1056 + range);
        m_pRanges->addButton(radio, range);
        grid->addWidget(radio, range, 0);
    }
    // The names 1152, 1153 and 1136 are also used on the type page, so a lookup by object name has
    // to start from the page, not from the dialog.
    m_pFrom = named(new QSpinBox, 1152);
    m_pThrough = named(new QSpinBox, 1153);
    // A QSpinBox defaults to 0 to 99; without this, measure 150 would be cut to 99 when shown.
    for (QSpinBox* spin : {m_pFrom, m_pThrough})
        spin->setRange(choice.m_nFirstMeasure, choice.m_nLastMeasure);
    auto* measures = new QHBoxLayout;
    measures->addWidget(labelFor(kIdsFrom, m_pFrom));
    measures->addWidget(m_pFrom);
    measures->addWidget(labelFor(kIdsThrough, m_pThrough));
    measures->addWidget(m_pThrough);
    grid->addLayout(measures, kRangeMeasures, 1);

    m_pPart = named(new QComboBox, 1136);
    // Index 0 stands for all parts, so the first name in m_aPartNames is index 1. SetPart() and
    // m_nPart use this same numbering.
    m_pPart->addItem(UiText(kIdsAllParts));
    for (const std::string& name : choice.m_aPartNames)
        m_pPart->addItem(QString::fromUtf8(name));
    grid->addWidget(labelFor(kIdsPart, m_pPart), 3, 0);
    grid->addWidget(m_pPart, 3, 1);
    m_pVoice = named(new QComboBox, 1137);
    m_pVoice->addItem(UiText(kIdsAllVoices));
    // Starting at 1 after the "all" item makes the combo index equal to the voice number.
    for (int voice = 1; voice <= kVoiceChoices; ++voice)
        m_pVoice->addItem(QString::fromUtf8(platform::FormatString(kIdsVoiceN, {std::to_string(voice)})));
    grid->addWidget(labelFor(kIdsVoice, m_pVoice), 4, 0);
    grid->addWidget(m_pVoice, 4, 1);
    grid->setRowStretch(5, 1);
    return page;
}

void CTransposeDlg::connectControls()
{
    TransposeSheetChoice& choice = m_Sheet.Choice();
    CTransposeSettings& settings = choice.m_Settings;
    // Wraps a setter into a slot: skip while showSheet() is running, else store the value and
    // refresh all controls. The setter is captured by value because the slot lives on after this
    // method returns.
    const auto changed = [this](auto&& apply) {
        return [this, apply](auto... values) {
            if (m_bShowing)
                return;
            apply(values...);
            showSheet();
        };
    };
    // idClicked comes once per click and not from setChecked(); toggled would come twice, for the
    // radio going off and the one going on.
    connect(m_pTypes, &QButtonGroup::idClicked, this,
            changed([this](int type) { m_Sheet.SetType(type); }));
    connect(m_pScroll, &QAbstractSlider::valueChanged, this,
            changed([this](int position) { scrolled(position); }));
    // A page click jumps to the middle of the range, or on to its end.
    connect(m_pScroll, &QAbstractSlider::actionTriggered, this, [this](int action) {
        // Qt emits actionTriggered before the new position becomes the value, so value() is still
        // the old place and setSliderPosition() replaces the target. With a range of 1 to 9 the
        // middle is 5: paging down from 3 lands on 5, and from 5 on 9. The sheet is written
        // afterwards, through valueChanged.
        const int low = m_pScroll->minimum();
        const int high = m_pScroll->maximum();
        const int middle = (low + high) / 2;
        const int at = m_pScroll->value();
        if (action == QAbstractSlider::SliderPageStepAdd)
            m_pScroll->setSliderPosition(at < middle ? middle : high);
        else if (action == QAbstractSlider::SliderPageStepSub)
            m_pScroll->setSliderPosition(at > middle ? middle : low);
    });
    // The check box and the radios together make up one setting, so both signals lead to
    // readDirection().
    connect(m_pMoveNotes, &QCheckBox::toggled, this, changed([this](bool) { readDirection(); }));
    connect(m_pDirections, &QButtonGroup::idClicked, this, changed([this](int) { readDirection(); }));
    connect(m_pHalfSteps, &QSpinBox::valueChanged, this,
            changed([&settings](int value) { settings.m_nHalfSteps = value; }));
    connect(m_pOctaves, &QSpinBox::valueChanged, this,
            changed([&settings](int value) { settings.m_nOctaves = value; }));
    connect(m_pEnharmonic, &QCheckBox::toggled, this,
            changed([&settings](bool on) { settings.m_bEnharmonic = on; }));
    connect(m_pAdjustStems, &QCheckBox::toggled, this,
            changed([&settings](bool on) { settings.m_bAdjustStems = on; }));
    connect(m_pSymbols, &QCheckBox::toggled, this,
            changed([&settings](bool on) { settings.m_bTransposeSymbols = on; }));
    connect(m_pAskSymbol, &QCheckBox::toggled, this,
            changed([&settings](bool on) { settings.m_bAskNewChordSymbol = on; }));
    connect(m_pMoveRests, &QCheckBox::toggled, this,
            changed([&settings](bool on) { settings.m_bMoveRests = on; }));
    connect(m_pStrategy, &QComboBox::currentIndexChanged, this,
            changed([&settings](int index) { settings.m_nStrategy = index; }));
    connect(m_pRanges, &QButtonGroup::idClicked, this,
            changed([this](int range) { m_Sheet.SetRange(range); }));
    // From and Through are stored without being compared: From 20 with Through 5 stays in the
    // sheet until accept() asks RangeValid().
    connect(m_pFrom, &QSpinBox::valueChanged, this,
            changed([&choice](int value) { choice.m_nFrom = value; }));
    connect(m_pThrough, &QSpinBox::valueChanged, this,
            changed([&choice](int value) { choice.m_nThrough = value; }));
    connect(m_pPart, &QComboBox::currentIndexChanged, this,
            changed([this](int index) { m_Sheet.SetPart(index); }));
    connect(m_pVoice, &QComboBox::currentIndexChanged, this,
            changed([&choice](int index) { choice.m_nVoice = index; }));
}

void CTransposeDlg::showSheet()
{
    // Must be reset on every way out; an early return that left it true would make the handlers
    // ignore the user.
    m_bShowing = true;
    const TransposeSheetChoice& choice = m_Sheet.Choice();
    const CTransposeSettings& settings = choice.m_Settings;
    const TransposeEnabling enabling = m_Sheet.Enabling();

    m_pTypes->button(settings.m_nType)->setChecked(true);
    // The range goes in before the value, since setValue() clamps to the current range. Changing
    // the range can itself move the value and emit valueChanged; unguarded, a leftover clef
    // position would be stored as a key. For a pitch change the bar is left as it was.
    if (settings.m_nType == kTransposeClef) {
        m_pScroll->setRange(kFirstClefPosition, kLastClefPosition);
        m_pScroll->setValue(choice.m_nClef);
    } else if (settings.m_nType == kTransposeKey) {
        // Shown inverted: sharps upwards.
        m_pScroll->setRange(-kMostKey, kMostKey);
        // A vertical bar has its minimum at the top, so a key of 3 sits at -3, above the middle.
        // scrolled() negates it back.
        m_pScroll->setValue(-choice.m_nKey);
    }
    // This only affects the thumb's size; where a page click lands is decided by the
    // actionTriggered handler.
    m_pScroll->setPageStep(1);
    m_pMajor->setText(QString::fromUtf8(MajorKeyName(choice.m_nKey)));
    m_pMinor->setText(QString::fromUtf8(MinorKeyName(choice.m_nKey)));
    m_pPreview->SetPreview(settings.m_nType, choice.m_nClef, choice.m_nKey);

    m_pMoveNotes->setChecked(settings.m_nDirection != kStay);
    // kStay has no radio, and button() would return null for it, so the closest radio is shown
    // instead. As a result, clearing Move Notes and ticking it again turns an earlier "up" into
    // "closest".
    const int direction = settings.m_nDirection == kStay ? kClosest : settings.m_nDirection;
    m_pDirections->button(direction)->setChecked(true);
    m_pHalfSteps->setValue(settings.m_nHalfSteps);
    m_pEnharmonic->setChecked(settings.m_bEnharmonic);
    m_pOctaves->setValue(settings.m_nOctaves);
    m_pAdjustStems->setChecked(settings.m_bAdjustStems);
    m_pSymbols->setChecked(settings.m_bTransposeSymbols);
    m_pAskSymbol->setChecked(settings.m_bAskNewChordSymbol);
    m_pMoveRests->setChecked(settings.m_bMoveRests);
    m_pStrategy->setCurrentIndex(settings.m_nStrategy);

    m_pRanges->button(choice.m_nRange)->setChecked(true);
    m_pFrom->setValue(choice.m_nFrom);
    m_pThrough->setValue(choice.m_nThrough);
    m_pPart->setCurrentIndex(choice.m_nPart);
    m_pVoice->setCurrentIndex(choice.m_nVoice);

    // Controls not switched here, such as From and Through, stay enabled whatever is chosen.
    m_pScroll->setEnabled(enabling.m_bKeyNames);
    m_pMajor->setEnabled(enabling.m_bKeyNames);
    m_pMinor->setEnabled(enabling.m_bKeyNames);
    m_pOctaves->setEnabled(enabling.m_bOctaves);
    m_pMoveNotes->setEnabled(enabling.m_bMoveNotes);
    for (QAbstractButton* radio : m_pDirections->buttons())
        radio->setEnabled(enabling.m_bDirections);
    m_pHalfSteps->setEnabled(enabling.m_bHalfSteps);
    m_pEnharmonic->setEnabled(enabling.m_bHalfSteps);
    m_pAskSymbol->setEnabled(enabling.m_bAskNewChordSymbol);
    m_pVoice->setEnabled(enabling.m_bVoice);
    m_bShowing = false;
}

// The check box wins: when it is clear, the radios are not read. Any checked id other than up or
// down counts as closest.
void CTransposeDlg::readDirection()
{
    CTransposeSettings& settings = m_Sheet.Choice().m_Settings;
    if (!m_pMoveNotes->isChecked()) {
        settings.m_nDirection = kStay;
        return;
    }
    const int checked = m_pDirections->checkedId();
    settings.m_nDirection = checked == kUp || checked == kDown ? checked : kClosest;
}

// The sheet's current type decides what the position means; under a pitch change it is dropped.
void CTransposeDlg::scrolled(int position)
{
    TransposeSheetChoice& choice = m_Sheet.Choice();
    if (choice.m_Settings.m_nType == kTransposeClef)
        choice.m_nClef = position;
    else if (choice.m_Settings.m_nType == kTransposeKey)
        choice.m_nKey = -position;
}

// The cast holds because only QRadioButtons are added to the groups. An id that is not in the
// group gives null, here and in the two lookups below.
QRadioButton* CTransposeDlg::TypeRadio(int type) const
{
    return static_cast<QRadioButton*>(m_pTypes->button(type));
}

QRadioButton* CTransposeDlg::DirectionRadio(int direction) const
{
    return static_cast<QRadioButton*>(m_pDirections->button(direction));
}

QRadioButton* CTransposeDlg::RangeRadio(int range) const
{
    return static_cast<QRadioButton*>(m_pRanges->button(range));
}

// Returning without the base call keeps the dialog open.
void CTransposeDlg::accept()
{
    const TransposeSheetChoice& choice = m_Sheet.Choice();
    if (!m_Sheet.RangeValid()) {
        // Picks the field to blame and the lower bound to report. In a score of measures 1 to 40,
        // From 50 reports 1 to 40 and selects From; From 20 with Through 5 reports 20 to 40 and
        // selects Through.
        const bool fromBad =
            choice.m_nFrom < choice.m_nFirstMeasure || choice.m_nFrom > choice.m_nLastMeasure;
        const int low = fromBad ? choice.m_nFirstMeasure : choice.m_nFrom;
        platform::Message message;
        message.textId = kIdsIntegerRange;
        message.args = {std::to_string(low), std::to_string(choice.m_nLastMeasure)};
        platform::ShowMessage(message);
        // The tab comes first so that the field is visible when it takes the focus; selecting its
        // text lets typing replace the number.
        m_pTabs->setCurrentIndex(1);
        QSpinBox* field = fromBad ? m_pFrom : m_pThrough;
        field->setFocus();
        field->selectAll();
        return;
    }
    QDialog::accept();
}
