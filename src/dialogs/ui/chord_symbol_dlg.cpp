/*
 * Edits a working copy of a chord symbol next to a chord library. Label edits, index moves and
 * library commands change the working chord or m_nIndex, its place in the library (-1 for none),
 * and then refresh() brings the controls into line. Commands that alter the library set
 * m_bChanged, and done() writes the library back when the dialog ends. The free functions run the
 * dialog, or just a lookup through it, and copy the result into the caller's record around its
 * placement bytes.
 */
#include "dialogs/ui/chord_symbol_dlg.h"

#include "dialogs/chord_library_file.h"
#include "dialogs/ui/chord_label_panel.h"
#include "dialogs/ui/chord_library_dlg.h"
#include "dialogs/ui/chord_pause_dlg.h"
#include "dialogs/ui/chord_preview.h"
#include "dialogs/ui/guch_edit_sheet.h"
#include "images/ui_text.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>

namespace
{

constexpr int IDS_TIP_ADD = 86;
constexpr int IDS_TIP_CHANGE = 87;
constexpr int IDS_TIP_DELETE = 88;
constexpr int IDS_TIP_REORDER = 89;
constexpr int IDS_TIP_FILE = 90;
constexpr int IDS_TIP_INDEX = 91;
constexpr int IDS_TIP_SCALE = 92;
// How long the "Ready" box stands after the library was sorted (ms).
constexpr int kSortedPause = 500;
// The scale field: 90 % plus 5 % a step, from -6 (60 %) to 2 (100 %).
constexpr int kScaleBase = 90;
constexpr int kScaleStep = 5;
constexpr int kScaleLowest = -6;
constexpr int kScaleHighest = 2;
constexpr int kSliderPage = 10;
// Bytes 6..15 of the record header place the symbol; they stay the score's.
constexpr std::size_t kPlacementBegin = 6;
constexpr std::size_t kPlacementEnd = 16;

QPushButton* makeButton(QWidget* parent, int id, const QString& text, int tip)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::number(id));
    button->setToolTip(UiText(tip));
    return button;
}

// A zero note letter means no root and a zero grid byte no diagram. Initialise() looks for the
// chord in the library only when both are present.
bool hasRootAndDiagram(const GuitarChord& chord)
{
    return (chord.m_bRoot & kNoteLetterMask) != 0 && chord.m_bGrid != 0;
}

} // namespace

// Builds and connects the controls but leaves the library unread, because
// LookUpChordForTransposition() loads it itself before it decides whether to show the dialog.
CChordSymbolDlg::CChordSymbolDlg(const ChordSymbolChoice& start, QWidget* parent, int startCommand)
    : QDialog(parent), m_Choice(start), m_nStartCommand(startCommand)
{
    setWindowTitle(tr("Guitar Chord"));
    GuitarChord& chord = m_Choice.m_Record.m_Chord;
    m_pLabel = new CChordLabelPanel(chord, m_Choice.m_nFlags, this);
    m_pLabel->m_onLabelChanged = [this](bool changed) { labelChanged(changed); };
    auto* upper = new QGroupBox(tr("Chord label"), this);
    (new QVBoxLayout(upper))->addWidget(m_pLabel);

    auto* library = new QGroupBox(tr("Library"), this);
    m_pSlider = new QSlider(Qt::Horizontal, library);
    m_pSlider->setObjectName("1168");
    m_pSlider->setPageStep(kSliderPage);
    m_pPreview = new CChordPreview(library);
    m_pPreview->setObjectName("1088");
    m_pPreview->setText(tr("There is no entry for this label in the current Guitar Chord "
                           "Library. Press [Add] button to create one."));
    m_pPreview->setMinimumSize(160, 160);
    m_pAdd = makeButton(library, 1029, tr("&Add..."), IDS_TIP_ADD);
    m_pChange = makeButton(library, 1024, tr("C&hange..."), IDS_TIP_CHANGE);
    m_pDelete = makeButton(library, 1025, tr("&Delete"), IDS_TIP_DELETE);
    m_pReorder = makeButton(library, 1027, tr("&Reorder"), IDS_TIP_REORDER);
    m_pFile = makeButton(library, 1026, tr("&File..."), IDS_TIP_FILE);
    m_pPrimary = new QCheckBox(tr("&Primary"), library);
    m_pPrimary->setObjectName("1045");
    m_pIndexText = new QLabel(library);
    m_pIndexText->setObjectName("1089");
    m_pIndexText->setMinimumWidth(m_pIndexText->fontMetrics().horizontalAdvance("Index (1..0000)"));
    m_pIndex = new QSpinBox(library);
    m_pIndex->setObjectName("1153");
    m_pIndex->setToolTip(UiText(IDS_TIP_INDEX));
    m_pIndexText->setBuddy(m_pIndex);
    m_pVariants = new QLabel(library);
    m_pVariants->setObjectName("1090");
    m_pScale = new QSpinBox(library);
    m_pScale->setObjectName("1154");
    m_pScale->setRange(kScaleLowest, kScaleHighest);
    m_pScale->setToolTip(UiText(IDS_TIP_SCALE));

    auto* buttons = new QVBoxLayout;
    for (QWidget* each : std::initializer_list<QWidget*>{m_pAdd, m_pChange, m_pDelete, m_pReorder,
                                                         m_pPrimary, m_pFile})
        buttons->addWidget(each);
    buttons->addStretch();
    auto* fields = new QGridLayout;
    fields->addWidget(m_pIndexText, 0, 0);
    fields->addWidget(m_pIndex, 0, 1);
    fields->addWidget(m_pVariants, 0, 2);
    auto* scaleText = new QLabel(tr("&Scale (-6..2)"), library);
    scaleText->setBuddy(m_pScale);
    fields->addWidget(scaleText, 1, 0);
    fields->addWidget(m_pScale, 1, 1);
    auto* panel = new QGridLayout(library);
    panel->addWidget(m_pSlider, 0, 0, 1, 2);
    panel->addWidget(m_pPreview, 1, 0);
    panel->addLayout(buttons, 1, 1);
    panel->addLayout(fields, 2, 0, 1, 2);
    panel->setRowStretch(1, 1);

    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(upper);
    row->addWidget(library, 1);
    layout->addLayout(row, 1);
    layout->addWidget(box);

    connect(m_pAdd, &QPushButton::clicked, this, [this] { Add(); });
    connect(m_pChange, &QPushButton::clicked, this, [this] { Change(); });
    connect(m_pDelete, &QPushButton::clicked, this, [this] { Delete(); });
    connect(m_pReorder, &QPushButton::clicked, this, [this] { Reorder(); });
    connect(m_pFile, &QPushButton::clicked, this, [this] { ManageFiles(); });
    connect(m_pPrimary, &QCheckBox::clicked, this, [this](bool on) { SetPrimaryMark(on); });
    // The slider starts at -1, the value for no entry. While the library has chords, -1 is taken
    // as entry 0.
    connect(m_pSlider, &QSlider::valueChanged, this,
            [this](int value) { SelectIndex(value < 0 && m_Library.Count() > 0 ? 0 : value); });
    // The field counts from 1, so 5 selects library index 4.
    connect(m_pIndex, &QSpinBox::valueChanged, this, [this](int value) { SelectIndex(value - 1); });
    // Stores the scale with the choice and repaints the preview; chord and library are not
    // touched. A step of -2 gives 90 - 10 = 80 %.
    connect(m_pScale, &QSpinBox::valueChanged, this, [this](int value) {
        m_Choice.m_nScale = kScaleBase + kScaleStep * value;
        m_pPreview->SetChord(m_pPreview->Chord(), m_Choice.m_nScale);
    });
    // Runs once the event loop has started, so that the chord editor of kStartChange opens over a
    // running dialog. The flag avoids a second Initialise() when the caller has already made the
    // call, and if the dialog is destroyed without being run, the timer's call is dropped with it.
    QTimer::singleShot(0, this, [this] {
        if (!m_bInitialised)
            Initialise();
        if (m_nStartCommand == kStartChange)
            Change();
    });
}

// Chooses the opening entry: the exact match of a complete chord, otherwise entry 0, which then
// overwrites the working chord. If the library is still empty after loading, the index stays
// negative and the working chord is left as given.
void CChordSymbolDlg::Initialise()
{
    m_bInitialised = true;
    if (m_Library.Count() == 0)
        LoadDefaultChords(m_Library);
    GuitarChord& chord = m_Choice.m_Record.m_Chord;
    m_nIndex = -1;
    if (hasRootAndDiagram(chord)) {
        m_nIndex = m_Library.FindExact(chord);
        if (m_nIndex < 0 && m_Library.Count() > 0) {
            m_nIndex = 0;
            m_Library.GetChord(0, chord);
        }
    } else if (m_Library.Count() > 0) {
        m_nIndex = 0;
        m_Library.GetChord(0, chord);
    }
    {
        const QSignalBlocker block(m_pScale);
        // Turns the percentage back into steps: 80 % gives 2 - 20 / 5 = -2. The division drops
        // remainders, so 83 % shows as -1; without the blocker the field would then write 85 %
        // back into the choice.
        m_pScale->setValue(kScaleHighest - (100 - m_Choice.m_nScale) / kScaleStep);
    }
    refresh();
}

// Finds a button by the object name makeButton() gave it, the decimal id; null when no push button
// has that name.
QPushButton* CChordSymbolDlg::Button(int id) const
{
    return findChild<QPushButton*>(QString::number(id));
}

// The index moves only when the library delivers the chord. No control is refreshed, since the
// transposition lookup calls this before the dialog is shown.
void CChordSymbolDlg::TakeLibraryChord(int index)
{
    if (m_Library.GetChord(index, m_Choice.m_Record.m_Chord) >= 0)
        m_nIndex = index;
}

// A new label selects the first library chord that has it, and that chord's diagram replaces the
// working one. Without such a chord the old diagram is cleared, as it belonged to another label,
// and the negative index makes the preview show its text.
void CChordSymbolDlg::labelChanged(bool changed)
{
    if (!changed)
        return;
    GuitarChord& chord = m_Choice.m_Record.m_Chord;
    m_nIndex = m_Library.FindLabel(chord, 0);
    if (m_nIndex >= 0)
        m_Library.GetChord(m_nIndex, chord);
    else
        ClearDiagram(chord);
    refresh();
}

void CChordSymbolDlg::SelectIndex(int index)
{
    const int count = m_Library.Count();
    // With 10 chords a request for 12 selects 9 and one for -1 selects 0; an empty library gives
    // -1. Staying on the same entry returns below, before the working chord is overwritten.
    const int chosen = count == 0 ? -1 : std::clamp(index, 0, count - 1);
    if (chosen == m_nIndex)
        return;
    m_nIndex = chosen;
    GuitarChord& chord = m_Choice.m_Record.m_Chord;
    // When the library has no chord at this index, the whole working chord is blanked, its label
    // included.
    if (m_Library.GetChord(m_nIndex, chord) < 0)
        chord = GuitarChord{};
    refresh();
}

void CChordSymbolDlg::showIndex()
{
    const int count = m_Library.Count();
    // Both controls report to SelectIndex(). Without the blockers, setting a range or value here
    // could select another entry in the middle of a refresh.
    const QSignalBlocker sliderBlock(m_pSlider);
    const QSignalBlocker indexBlock(m_pIndex);
    // Ranges are set before values, since Qt clips a value to the present range. With 10 chords
    // and index 3 the slider runs from -1 to 9 and stands at 3, the field from 0 to 10 and stands
    // at 4.
    m_pSlider->setRange(-1, std::max(count - 1, -1));
    m_pSlider->setValue(m_nIndex);
    m_pSlider->setEnabled(count > 0);
    m_pIndex->setRange(0, count);
    m_pIndex->setValue(m_nIndex + 1);
    m_pIndex->setEnabled(count > 0);
    m_pIndexText->setText(tr("&Index (1..%1)").arg(count));
}

// Has to follow a change of m_nIndex, the working chord or the library. The preview gets the
// working chord only while an entry is selected; otherwise it falls back to its text.
void CChordSymbolDlg::refresh()
{
    m_pLabel->Fill();
    showIndex();
    m_pPreview->SetChord(m_nIndex >= 0 ? &m_Choice.m_Record.m_Chord : nullptr, m_Choice.m_nScale);
    int place = m_nIndex;
    // Goes in as the library index and is used afterwards as the chord's place among the variants,
    // counted from 0. The third of five variants reads 3/5, and no entry reads 0/0.
    const int variants = m_nIndex >= 0 ? m_Library.CountVariants(place) : 0;
    m_pVariants->setText(QString("%1/%2").arg(variants > 0 ? place + 1 : 0).arg(variants));
    GuitarChord current{};
    // The mark is read from the library entry, not from the working chord, which has a position
    // byte of its own.
    const bool primary = m_nIndex >= 0 && m_Library.GetChord(m_nIndex, current) >= 0 &&
                         (current.m_bPosition & kPrimaryChord) != 0;
    {
        const QSignalBlocker block(m_pPrimary);
        m_pPrimary->setChecked(primary && variants > 0);
    }
    // A single variant has no rivals, so its mark can't be changed here.
    m_pPrimary->setEnabled(variants > 1);
    m_pChange->setEnabled(m_nIndex >= 0);
    m_pDelete->setEnabled(m_nIndex >= 0);
    m_pReorder->setEnabled(m_Library.Count() > 1);
}

// The editor gets the library and appends to it by itself, so its result code is not looked at.
// The chord it ends with becomes the working chord only if the library holds exactly that chord.
void CChordSymbolDlg::Add()
{
    GuitarChord start = m_Choice.m_Record.m_Chord;
    // The editor needs a root and a diagram to start from. A chord without a root starts as the
    // default chord; one that lacks only its grid has just the diagram reset.
    if ((start.m_bRoot & kNoteLetterMask) == 0)
        ResetToDefaultChord(start);
    else if (start.m_bGrid == 0)
        ResetDiagram(start);
    CGuchEditSheet sheet(kIdsAddGuitarChords, start, m_Choice.m_nFlags, &m_Library, this);
    sheet.exec();
    const int found = m_Library.FindExact(sheet.Chord());
    if (found >= 0) {
        m_Choice.m_Record.m_Chord = sheet.Chord();
        m_nIndex = found;
    }
    // Tested apart from the lookup above, because the user may have added chords and then moved on
    // to one that was not added.
    if (sheet.Appended() > 0)
        m_bChanged = true;
    refresh();
}

void CChordSymbolDlg::Change()
{
    // The start command is used up before the editor opens, so that later changes by button leave
    // the dialog open. When it was set, the dialog ends with the editor's own result.
    const bool ending = m_nStartCommand == kStartChange;
    m_nStartCommand = -1;
    // Without an entry there is nothing to change, and a dialog opened just for the change is
    // cancelled.
    if (m_nIndex < 0 || m_Library.Count() < 1) {
        if (ending)
            reject();
        return;
    }
    // Without a library the sheet is a plain OK/Cancel editor on its own copy; only OK carries the
    // chord into the library entry and the working chord.
    CGuchEditSheet sheet(kIdsChangeGuitarChord, m_Choice.m_Record.m_Chord, m_Choice.m_nFlags,
                         nullptr, this);
    const int result = sheet.exec();
    if (result == QDialog::Accepted) {
        m_Library.ReplaceChord(m_nIndex, sheet.Chord());
        m_Choice.m_Record.m_Chord = sheet.Chord();
        m_bChanged = true;
        refresh();
    }
    if (ending)
        done(result);
}

// After the removal the first remaining chord with the same label is selected. If there is none,
// the working chord stays with its diagram cleared and no entry is selected.
void CChordSymbolDlg::Delete()
{
    if (m_nIndex < 0 || m_nIndex >= m_Library.Count())
        return;
    m_Library.RemoveChords(m_nIndex, 1);
    m_bChanged = true;
    GuitarChord& chord = m_Choice.m_Record.m_Chord;
    ClearDiagram(chord);
    m_nIndex = m_Library.FindLabel(chord, 0);
    if (m_nIndex >= 0)
        m_Library.GetChord(m_nIndex, chord);
    refresh();
}

void CChordSymbolDlg::Reorder()
{
    if (m_Library.Count() == 0)
        return;
    m_Library.SortChords();
    // Sorting moves entries, so the old index no longer holds and the chord is sought again by
    // content. The index turns negative if the working chord is not in the library.
    m_nIndex = m_Library.FindExact(m_Choice.m_Record.m_Chord);
    m_bChanged = true;
    CChordPauseDlg::Pause(kSortedPause, this);
    refresh();
}

// Setting the mark goes through the library's SetPrimary() and then sorts; removing it clears the
// bit in this entry alone and keeps the order.
void CChordSymbolDlg::SetPrimaryMark(bool primary)
{
    if (m_nIndex < 0)
        return;
    m_bChanged = true;
    if (primary) {
        m_Library.SetPrimary(m_nIndex);
        // The marked entry is copied back first, because Reorder() finds the working chord again
        // by exact match.
        m_Library.GetChord(m_nIndex, m_Choice.m_Record.m_Chord);
        Reorder();
        return;
    }
    GuitarChord chord{};
    m_Library.GetChord(m_nIndex, chord);
    chord.m_bPosition &= static_cast<std::uint8_t>(~kPrimaryChord);
    m_Library.ReplaceChord(m_nIndex, chord);
    // Just the position byte is taken over, so the rest of the working chord stays as it is.
    m_Choice.m_Record.m_Chord.m_bPosition = chord.m_bPosition;
    refresh();
}

void CChordSymbolDlg::ManageFiles()
{
    CChordLibraryDlg files(m_Library, this);
    const int result = files.exec();
    // Closing or exporting leaves the entries alone. The other three results replace or empty
    // them, so the old index is given up for entry 0, or for the default chord and no entry.
    if (result != CChordLibraryDlg::kImported && result != CChordLibraryDlg::kReset &&
        result != CChordLibraryDlg::kCleared)
        return;
    m_bChanged = true;
    GuitarChord& chord = m_Choice.m_Record.m_Chord;
    if (m_Library.Count() > 0) {
        m_nIndex = 0;
        m_Library.GetChord(0, chord);
    } else {
        m_nIndex = -1;
        ResetToDefaultChord(chord);
    }
    refresh();
}

// QDialog's accept() and reject() both end here, so a changed library is saved on Cancel too.
// Clearing the flag keeps a repeated call from saving again.
void CChordSymbolDlg::done(int result)
{
    if (m_bChanged) {
        SaveDefaultChords(m_Library);
        m_bChanged = false;
    }
    QDialog::done(result);
}

void ApplyChordChoice(const ChordSymbolChoice& choice, ChordDiagramRecord& record)
{
    auto* to = reinterpret_cast<std::uint8_t*>(&record);
    const auto* from = reinterpret_cast<const std::uint8_t*>(&choice.m_Record);
    std::uint8_t placement[kPlacementEnd - kPlacementBegin];
    // The target's ten placement bytes are set aside first, because the copy of the full record
    // overwrites them.
    std::memcpy(placement, to + kPlacementBegin, sizeof placement);
    std::memcpy(to, from, sizeof(ChordDiagramRecord));
    std::memcpy(to + kPlacementBegin, placement, sizeof placement);
}

// On Cancel the choice is left untouched, although changes to the library made in the dialog are
// still saved.
bool EditChordSymbol(ChordSymbolChoice& choice, QWidget* parent)
{
    CChordSymbolDlg dialog(choice, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    ApplyChordChoice(dialog.Choice(), choice.m_Record);
    choice.m_nFlags = dialog.Choice().m_nFlags;
    choice.m_nScale = dialog.Choice().m_nScale;
    return true;
}

// The dialog object serves first as the holder of the library and of a working copy, and is shown
// only if the mode asks for it. When no chords can be loaded, the result is -1 and the symbol
// stays as it was.
int LookUpChordForTransposition(ChordSymbolChoice& choice, int mode, QWidget* parent)
{
    CChordSymbolDlg dialog(choice, parent, CChordSymbolDlg::kStartChange);
    ChordLibrary& library = dialog.Library();
    if (LoadDefaultChords(library) <= 0)
        return -1;
    const GuitarChord& symbol = choice.m_Record.m_Chord;
    const int exact = library.FindExact(symbol);
    int result = exact;
    if (exact < 0) {
        result = library.FindLabel(symbol, 0);
        if (result >= 0)
            dialog.TakeLibraryChord(result);
    }
    // If the label is found at index 7, mode 1 returns 7 without asking, while mode 2 opens the
    // dialog, and with it the chord editor. Cancel keeps the index from the lookup.
    if ((mode == 1 && result < 0) || mode == 2) {
        dialog.Initialise();
        if (dialog.exec() == QDialog::Accepted)
            result = dialog.Index();
    }
    // A symbol with an exact match keeps its record, and so does one for which nothing was found
    // or chosen.
    if (exact < 0 && result >= 0)
        ApplyChordChoice(dialog.Choice(), choice.m_Record);
    return result;
}
