/*
 * Builds the MIDI To VOV option dialog and turns its controls into a MidiToVovOptions value. A
 * modal pass calls Start with the caller's presets, runs the event loop and, on OK, takes the
 * result from GetChoice. Between those steps m_Choice mirrors the quantization state, so a handler
 * can compare the grid just changed with the other one. Checkbox and radio handlers are tied to
 * clicked, which setChecked does not emit, so code that sets a button calls the handler itself.
 * The combo handlers also run on selections made by code.
 */
#include "midi/app/midi_to_vov_dialog.h"

#include "app/main_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

namespace
{

QComboBox* gridCombo(QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    for (int index = 0; index < kGridEntries; ++index)
        combo->addItem(QString::fromLatin1(GridText(index)));
    return combo;
}

// Selects `index` of `combo` when it differs; the combo's signal runs the
// handler of that combo, which may change the other one in turn.
void select(QComboBox* combo, int index)
{
    // Qt emits currentIndexChanged only when the index really changes, which is what lets the two
    // grid handlers call each other and still come to rest.
    combo->setCurrentIndex(index);
}

} // namespace

CMidiToVovDlg::CMidiToVovDlg(QWidget* parent)
    : QDialog(parent), m_pNone(new QCheckBox(tr("&None"), this)),
      m_pTuplets(new QCheckBox(tr("Interpret &Tuplets"), this)),
      m_pByChannel(new QCheckBox(tr("By MIDI &Channel"), this)),
      m_pDivideByBeats(new QCheckBox(tr("Divide by &Beats"), this)),
      m_pSmoothVoices(new QCheckBox(tr("Smooth &Voices"), this)),
      m_pOnsetLabel(new QLabel(tr("NoteOn"), this)),
      m_pDurationLabel(new QLabel(tr("NoteOff"), this)), m_pOnset(gridCombo(this)),
      m_pDuration(gridCombo(this)), m_pMaxVoices(new QComboBox(this)),
      m_pMeasures(new QComboBox(this)), m_pSystems(new QComboBox(this)),
      m_pNoteOff(new QRadioButton(tr("NoteOn / Note&Off"), this)),
      m_pNoteDuration(new QRadioButton(tr("NoteOn / Note&Duration"), this)),
      m_pShorten(new QRadioButton(tr("S&horten"), this)),
      m_pLengthen(new QRadioButton(tr("&Lengthen"), this)),
      m_pJustify(new QRadioButton(tr("&Justify"), this))
{
    setWindowTitle(tr("MIDI To VOV"));
    // Interpret Tuplets only records whether a triplet grid is chosen.
    m_pTuplets->setEnabled(false);
    m_pTuplets->setVisible(false);
    for (int voices = 1; voices <= 4; ++voices)
        m_pMaxVoices->addItem(QString::number(voices));
    m_pMeasures->addItem(tr("Auto"));
    for (int measures = 1; measures <= kMeasuresPerSystemChoices; ++measures)
        m_pMeasures->addItem(QString::number(measures));

    // The two radio groups are exclusive among themselves only.
    auto* quantization = new QGroupBox(tr("Quantization"), this);
    // Radio buttons exclude each other within one parent. The layout set on this widget reparents
    // its buttons to it, so choosing an end mode does not clear the length mode.
    auto* endGroup = new QWidget(quantization);
    auto* endLayout = new QVBoxLayout(endGroup);
    endLayout->addWidget(m_pNoteOff);
    endLayout->addWidget(m_pNoteDuration);
    auto* lengthGroup = new QWidget(quantization);
    auto* lengthLayout = new QVBoxLayout(lengthGroup);
    lengthLayout->addWidget(m_pShorten);
    lengthLayout->addWidget(m_pLengthen);
    lengthLayout->addWidget(m_pJustify);
    auto* q = new QGridLayout(quantization);
    q->addWidget(m_pNone, 0, 0);
    q->addWidget(m_pTuplets, 0, 1);
    q->addWidget(m_pOnsetLabel, 1, 0);
    q->addWidget(m_pOnset, 1, 1);
    q->addWidget(m_pDurationLabel, 2, 0);
    q->addWidget(m_pDuration, 2, 1);
    q->addWidget(endGroup, 3, 0);
    q->addWidget(lengthGroup, 3, 1);

    auto* voicing = new QGroupBox(tr("Staff Voicing"), this);
    auto* v = new QGridLayout(voicing);
    v->addWidget(new QLabel(tr("Maximum voices"), voicing), 0, 0);
    v->addWidget(m_pMaxVoices, 0, 1);
    v->addWidget(m_pSmoothVoices, 1, 0, 1, 2);
    v->addWidget(m_pDivideByBeats, 2, 0, 1, 2);
    v->addWidget(m_pByChannel, 3, 0, 1, 2);

    auto* density = new QGroupBox(tr("Density"), this);
    auto* d = new QGridLayout(density);
    auto* measuresLabel = new QLabel(tr("Measures per S&ystem"), density);
    measuresLabel->setBuddy(m_pMeasures);
    auto* systemsLabel = new QLabel(tr("Systems per &Page"), density);
    systemsLabel->setBuddy(m_pSystems);
    d->addWidget(measuresLabel, 0, 0);
    d->addWidget(m_pMeasures, 0, 1);
    d->addWidget(systemsLabel, 1, 0);
    d->addWidget(m_pSystems, 1, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QGridLayout(this);
    layout->addWidget(quantization, 0, 0, 2, 1);
    layout->addWidget(voicing, 0, 1);
    layout->addWidget(density, 1, 1);
    layout->addWidget(buttons, 2, 0, 1, 2);

    // The signals are connected last: filling a combo moves its index from -1 to 0, and a handler
    // run at that point would read m_Choice before Start has filled it.
    connect(m_pNone, &QCheckBox::clicked, this, [this] { OnNone(); });
    connect(m_pNoteOff, &QRadioButton::clicked, this, [this] { OnEndMode(); });
    connect(m_pNoteDuration, &QRadioButton::clicked, this, [this] { OnEndMode(); });
    connect(m_pOnset, &QComboBox::currentIndexChanged, this,
            [this](int index) { OnOnsetChanged(index); });
    connect(m_pDuration, &QComboBox::currentIndexChanged, this,
            [this](int index) { OnDurationChanged(index); });
}

// Resets the quantization controls to fixed defaults and takes the voicing and density settings
// from the presets. It has to run before the dialog is shown, since the constructor leaves
// m_Choice unset.
void CMidiToVovDlg::Start(const MidiToVovOptions& presets)
{
    m_Choice = presets;
    m_Choice.byChannel = 0;
    m_Choice.tuplets = 0;
    m_Choice.noQuantize = 0;
    // Both stored grid indexes are set before either combo moves. Otherwise the onset handler
    // would compare the new onset with an old duration and might shift it.
    m_Choice.onsetIndex = kGridDefaultIndex;
    m_Choice.durationIndex = kGridDefaultIndex;
    m_pOnset->setCurrentIndex(kGridDefaultIndex);
    m_pDuration->setCurrentIndex(kGridDefaultIndex);
    m_pTuplets->setChecked(false);
    m_pNoteOff->setChecked(true);
    OnEndMode();
    m_pJustify->setChecked(true);
    m_pSmoothVoices->setChecked(presets.smoothVoices != 0);
    m_pDivideByBeats->setChecked(presets.divideByBeats != 0);
    // By MIDI Channel can be chosen only for a single-track source, where it also starts checked.
    m_pByChannel->setChecked(presets.singleTrack);
    m_pByChannel->setEnabled(presets.singleTrack);
    const bool voicesPreset =
        presets.maxVoicesIndex >= 0 && presets.maxVoicesIndex < m_pMaxVoices->count();
    // Index 0 stands for one voice, so the fallback subtracts one: a GetMaxVoices() of 3 selects
    // index 2.
    m_pMaxVoices->setCurrentIndex(voicesPreset ? presets.maxVoicesIndex : GetMaxVoices() - 1);
    m_pNone->setChecked(false);
    // Called by hand because setChecked emits no click. It enables the grid controls again after
    // an earlier showing with None and puts both grids on the default.
    OnNone();
    // "Auto" unless the caller proposes a density.
    m_pMeasures->setCurrentIndex(std::clamp(presets.measuresPerSystemIndex, 0, m_pMeasures->count() - 1));
    // The list is rebuilt because its length depends on the presets. "Auto" is added first, so the
    // list is not empty and the clamp below has a valid range: with a limit of 3, a preset of 5
    // ends at index 3 and a negative one at "Auto".
    m_pSystems->clear();
    m_pSystems->addItem(tr("Auto"));
    for (int systems = 1; systems <= presets.systemsPerPageLimit; ++systems)
        m_pSystems->addItem(QString::asprintf("%d", systems));
    m_pSystems->setCurrentIndex(std::clamp(presets.systemsPerPageIndex, 0, m_pSystems->count() - 1));
    // Done last because OnNone sets this box from m_Choice.tuplets, which was cleared above.
    m_pTuplets->setChecked(IsTripletGrid(m_pOnset->currentIndex()));
}

// Switches quantization off or on as a whole: it enables or disables the grid and length controls
// and puts both grids on the "none" entry or on the default one.
void CMidiToVovDlg::OnNone()
{
    m_Choice.noQuantize = m_pNone->isChecked() ? 1 : 0;
    const bool grids = m_Choice.noQuantize == 0;
    for (QWidget* control : std::initializer_list<QWidget*>{
             m_pNoteOff, m_pNoteDuration, m_pShorten, m_pLengthen, m_pJustify, m_pOnset,
             m_pDuration, m_pOnsetLabel, m_pDurationLabel})
        control->setEnabled(grids);
    m_pTuplets->setChecked(m_Choice.tuplets != 0);
    const int index = grids ? kGridDefaultIndex : kGridNoneIndex;
    // The onset goes first. When quantization comes back, a duration change handled while the
    // stored onset was still "none" would make OnDurationChanged check None again.
    select(m_pOnset, index);
    select(m_pDuration, index);
    // The loop above enabled the three length buttons as well; OnEndMode disables them again
    // unless note durations are in use.
    if (grids)
        OnEndMode();
}

void CMidiToVovDlg::OnEndMode()
{
    m_Choice.endMode = m_pNoteOff->isChecked() ? 0 : 1;
    // Shorten, Lengthen and Justify apply only when durations are quantized, so NoteOff mode or
    // None disables them.
    const bool lengths = m_Choice.endMode == 1 && m_Choice.noQuantize == 0;
    for (QRadioButton* button : {m_pShorten, m_pLengthen, m_pJustify})
        button->setEnabled(lengths);
    m_pDurationLabel->setText(m_Choice.endMode == 0 ? tr("NoteOff") : tr("NoteDuration"));
}

// Follows a new onset grid by moving the duration grid, so that both are triplet or both plain and
// the duration index does not exceed the onset index. The onset chosen by the user leads; a nested
// OnDurationChanged may still adjust it.
void CMidiToVovDlg::OnOnsetChanged(int index)
{
    m_Choice.onsetIndex = index;
    if (index == kGridNoneIndex && !m_pNone->isChecked()) {
        // None is checked before OnNone runs, so the handlers that its selections trigger do not
        // enter this branch again.
        m_pNone->setChecked(true);
        OnNone();
    }
    // Read from m_Choice only now, because OnNone may have changed the duration through its own
    // signal.
    const int onset = m_Choice.onsetIndex;
    const int duration = m_Choice.durationIndex;
    m_pTuplets->setChecked(IsTripletGrid(onset));
    // A duration of the other kind moves one entry, limited by the onset. With a triplet onset at
    // 5 and a plain duration at 2, it goes to min(5, 3) = 3; with a plain onset at 4 and a triplet
    // duration at 3, to min(4, 2) = 2. Within one kind, only a duration above the onset is pulled
    // down to it. Each select ends its branch, since the nested handler may have made these locals
    // stale.
    if (IsTripletGrid(onset) && !IsTripletGrid(duration))
        select(m_pDuration, std::min(onset, duration + 1));
    else if (!IsTripletGrid(onset) && IsTripletGrid(duration))
        select(m_pDuration, std::min(onset, duration - 1));
    else if (onset < duration)
        select(m_pDuration, onset);
}

// The mirror of OnOnsetChanged: here the duration leads and the onset is moved to fit.
void CMidiToVovDlg::OnDurationChanged(int index)
{
    m_Choice.durationIndex = index;
    if (m_Choice.onsetIndex == kGridNoneIndex && !m_pNone->isChecked()) {
        m_pNone->setChecked(true);
        OnNone();
    }
    const int onset = m_Choice.onsetIndex;
    const int duration = m_Choice.durationIndex;
    m_pTuplets->setChecked(IsTripletGrid(duration));
    // The onset steps one entry toward the other kind but not below the duration. With a triplet
    // onset at 5 and a plain duration at 2, it goes to max(4, 2) = 4; with a plain onset at 2 and
    // a triplet duration at 5, to max(3, 5) = 5.
    if (IsTripletGrid(onset) && !IsTripletGrid(duration))
        select(m_pOnset, std::max(onset - 1, duration));
    else if (!IsTripletGrid(onset) && IsTripletGrid(duration))
        select(m_pOnset, std::max(onset + 1, duration));
    else if (duration > onset)
        select(m_pOnset, duration);
}

MidiToVovOptions CMidiToVovDlg::GetChoice() const
{
    // Starting from the copy made in Start carries over the preset fields that have no control
    // here, such as singleTrack and systemsPerPageLimit.
    MidiToVovOptions choice = m_Choice;
    choice.smoothVoices = m_pSmoothVoices->isChecked() ? 1 : 0;
    choice.divideByBeats = m_pDivideByBeats->isChecked() ? 1 : 0;
    choice.byChannel = m_pByChannel->isChecked() ? 1 : 0;
    choice.tuplets = m_pTuplets->isChecked() ? 1 : 0;
    choice.noQuantize = m_pNone->isChecked() ? 1 : 0;
    choice.onsetIndex = m_pOnset->currentIndex();
    choice.durationIndex = m_pDuration->currentIndex();
    choice.maxVoicesIndex = m_pMaxVoices->currentIndex();
    choice.endMode = m_pNoteOff->isChecked() ? 0 : 1;
    // 0 is Shorten, 1 Lengthen and 2 Justify; the value is read even while the buttons are
    // disabled.
    choice.lengthMode = m_pShorten->isChecked() ? 0 : m_pLengthen->isChecked() ? 1 : 2;
    choice.measuresPerSystemIndex = m_pMeasures->currentIndex();
    choice.systemsPerPageIndex = m_pSystems->currentIndex();
    return choice;
}

bool CQtMidiToVovDialog::DoModal(MidiToVovOptions& options)
{
    // Each call builds a new dialog, so choices carry over only through `options`, which stays
    // untouched on Cancel.
    CMidiToVovDlg dialog(GetMainWindow());
    dialog.Start(options);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    options = dialog.GetChoice();
    return true;
}
