/*
 * Runs one row of the playback console, which shows and edits one channel slot of one track. Data
 * flows two ways: Refresh pulls values from the track's channel map and the document's channel
 * settings into the controls, while OnColumn takes a control's change, writes it to the settings,
 * sequence or score and sends it on to the timer. Several rows may share a key (port and channel),
 * so changes spread through a process-wide list that a row joins on construction and leaves on
 * destruction. A row caches the values it last showed, and several handlers compare against that
 * cache to drop events that change nothing. Document and track are looked up at each use, never
 * stored in the row.
 */
#include "midi/console/console_track_row.h"

#include "midi/console/bitmap_buttons.h"
#include "midi/console/color_label.h"
#include "midi/console/console_images.h"
#include "midi/console/console_track_pane.h"
#include "midi/console/mc_combo_box.h"
#include "midi/console/mc_scroll_bar.h"
#include "midi/playback/current_mid_doc.h"
#include "midi/playback/mid_doc.h"
#include "midi/playback/midi_device_combo.h"
#include "midi/playback/output_device_table.h"
#include "midi/sequence/channel_events.h"
#include "midi/sequence/midi_event.h"
#include "midi/sequence/midi_track.h"
#include "platform/message_box.h"
#include "platform/text_codepage.h"
#include "vovdoc/program_names.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <stdexcept>
#include <utility>

using namespace console_images;

namespace
{
constexpr int kToggleNormal = 20815;
constexpr int kTogglePressed = 20814;
constexpr int kToggleMask = 20813;
// Names are read up to this many characters.
constexpr int kNameLength = 80;
// A score's part names hold at most this many characters.
constexpr int kScorePartNameLength = 25;
// Timer-library commands of a channel key.
constexpr std::uint32_t kChannelFlags = 0x81;
// The value field carries the shift as its low eight bits, so -3 travels as 0xFD.
constexpr std::uint32_t kTransposition = 0x82;
// The key field holds the old key and the value field the new one.
constexpr std::uint32_t kKeyMoved = 0x9C;
// "Changing of voice color is available only when current color mode is
// Part/Color." under "ERROR".
constexpr int kIdsColourModeOnly = 126;
constexpr int kIdsConsoleError = 49700;
// The score view's colour mode (low two bits of its options) that colours
// by part.
constexpr int kPartColourMode = 2;
// A voice pair's byte that names no entry of the score's voice colours.
constexpr int kNoColourEntry = 0xFF;
// A port list labels its ports by letter, from "A".
constexpr int kPortLetters = 1;
// The pan a bar shows at its centre.
constexpr int kCentrePan = 64;

// Holds plain pointers and owns none of the rows. As a function-local static the list comes into
// being on first use, whatever the order in which other statics are set up.
std::vector<CConsoleTrackRow*>& rowList()
{
    static std::vector<CConsoleTrackRow*> rows;
    return rows;
}

// Packs a MIDI message for a key: port in bits 24 to 28, second data byte in bits 16 to 23, first
// data byte in bits 8 to 15, then status and channel. Callers pass the status with a zero channel,
// as the channel is or-ed in here. Key 0x12 (port 1, channel 2) with 0x7BB0 gives 0x01007BB2.
std::uint32_t channelWord(std::uint16_t key, std::uint32_t message)
{
    return static_cast<std::uint32_t>(key >> 4 & 0x1F) << 24 | message | (key & 0x0F);
}

// Packs a command of the timer's own: command in the top byte, the eleven-bit key from bit 12, a
// twelve-bit value below it. Moving key 0x003 to 0x012 with command 0x9C gives 0x9C003012. A wider
// value is cut, which is why signed values are masked by the caller first.
std::uint32_t keyWord(std::uint32_t command, std::uint16_t key, std::uint32_t value)
{
    return command << 24 | static_cast<std::uint32_t>(key & 0x7FF) << 12 | (value & 0xFFF);
}

// Red sits in the lowest byte, as in a COLORREF, so 0x0000FF is pure red. onColour packs a colour
// back in the same order.
QColor colourOf(std::uint32_t bgr)
{
    return {static_cast<int>(bgr & 0xFF), static_cast<int>(bgr >> 8 & 0xFF),
            static_cast<int>(bgr >> 16 & 0xFF)};
}
} // namespace

// Returns the live list, newest row first. Creating or destroying a row while walking it would
// invalidate the iterators, so a caller that may do so has to walk a copy.
const std::vector<CConsoleTrackRow*>& TrackRows()
{
    return rowList();
}

// Turns a scroll code into the new bar value. Line and page steps stay within 0 to 127: a page up
// from 7 gives 0, a page down from 100 gives 110 and from 118 gives 127. Thumb positions pass
// through unclamped, so they rely on the bar's own range of 0 to 127; an unknown code leaves the
// value alone.
int RowScrollStep(int value, int code, int thumb)
{
    switch (code) {
    case kScrollLineUp:
        return std::max(0, value - 1);
    case kScrollLineDown:
        return std::min(127, value + 1);
    case kScrollPageUp:
        return value - std::min(value, 10);
    case kScrollPageDown:
        return value > 117 ? 127 : value + 10;
    case kScrollThumbTrack:
    case kScrollThumbPosition:
        return thumb;
    case kScrollTop:
        return 0;
    case kScrollBottom:
        return 127;
    default:
        return value;
    }
}

// Looks up whether a key plays drums under the instrument definition chosen for it. A port beyond
// the output table falls back to row 0 and a definition number beyond the row's list to definition
// 0, so stale settings still index valid entries. A key outside the settings array is never a drum
// channel.
bool IsDrumChannel(const CMidDoc& document, std::uint16_t key)
{
    if (key >= CMidiContext::kChannelKeys)
        return false;
    const MidiOutputTable& table = GetOutputDeviceTable();
    const int port = key >> 4;
    const MidiOutputRow& row =
        table.aRows[static_cast<std::size_t>(port < table.nCount ? port : 0)];
    const std::size_t set = document.m_aChannelSettings[key].wInstrument;
    const MidiInstrumentDefinition& definition =
        row.aDefinitions[set < row.aDefinitions.size() ? set : 0];
    // One bit per channel: for key 0x19 the channel is 9, so bit 9 of the word decides, whatever
    // the port.
    return (definition.wDrumChannels >> (key & 0x0F) & 1) != 0;
}

// Refreshes the given column range in each row playing on this key, or in all rows for kNoKey.
// This is how an edit in one row reaches others sharing its channel settings.
void RefreshRowsByKey(std::uint16_t key, int first, int last)
{
    for (CConsoleTrackRow* row : rowList())
        if (key == CMidDoc::kNoKey || row->GetKey() == key)
            row->Refresh(first, last);
}

void RefreshRowsOfSlot(int track, int slot, int first, int last)
{
    // A copy is walked so that the loop doesn't depend on the shared list staying unchanged during
    // the calls.
    const std::vector<CConsoleTrackRow*> rows = rowList();
    for (CConsoleTrackRow* row : rows)
        if (row->GetTrack() == track && row->GetSlot() == slot) {
            // The key must be read before Refresh, which picks its channel settings once from
            // m_wKey and would otherwise show the values of the key the slot has left.
            row->ReadKey();
            row->Refresh(first, last);
        }
}

// Passes a document notification to the matching rows. Track 127 stands for all tracks and slot
// 255 for all slots; the two wildcards work independently.
void NotifyRows(int code, int first, int second, int track, int slot)
{
    const std::vector<CConsoleTrackRow*> rows = rowList();
    for (CConsoleTrackRow* row : rows)
        if ((track == 127 || row->GetTrack() == track) && (slot == 255 || row->GetSlot() == slot))
            row->OnDocumentNotify(code, first, second);
}

CConsoleTrackRow::CConsoleTrackRow(CConsoleTrackPane& pane, int track, int slot)
    : m_Pane(pane), m_nTrack(track), m_nSlot(slot)
{
    // Joining at the front keeps the newest row first. The row is now reachable by the free
    // refresh functions although it has no controls yet, which is why Refresh skips null controls.
    rowList().insert(rowList().begin(), this);
}

// The controls' callbacks capture this row, so they go while it is still whole. The parent must
// not have deleted them before this point, since the row holds plain pointers and would delete
// them a second time.
CConsoleTrackRow::~CConsoleTrackRow()
{
    DestroyControls();
    std::erase(rowList(), this);
}

CMidDoc* CConsoleTrackRow::document() const
{
    return GetCurrentMidiDoc();
}

// Gives the row's track, or null without a document, for an index outside the sequence, or when
// the lookup throws. Callers need only the null test.
CMidiTrack* CConsoleTrackRow::track() const
{
    CMidDoc* doc = document();
    if (doc == nullptr || m_nTrack < 0 || m_nTrack >= doc->GetSequence().GetTrackCount())
        return nullptr;
    try {
        return doc->GetSequence().GetTrackBySlot(m_nTrack);
    } catch (const std::out_of_range&) {
        return nullptr;
    }
}

// Makes the controls from the column table and fills them. Returns false without a document or
// track, before any member is set. The result is true only if the table is full length and its
// final column got a control; a shorter table returns false even though its controls were made.
bool CConsoleTrackRow::Create(const QRect& row, int firstId, QWidget* parent,
                              const ConsoleColumnTable& columns, int columnCount, bool initial)
{
    CMidiTrack* slotTrack = track();
    CMidDoc* doc = document();
    if (slotTrack == nullptr || doc == nullptr)
        return false;
    // In a bound document the voice comes from the score's mapping of the track; otherwise each
    // slot counts as its own voice. onName relies on this to decide which rows share a name.
    if (doc->IsBound()) {
        int part = 0;
        doc->TrackToPartVoice(m_nTrack, part, m_nVoice);
    } else {
        m_nVoice = m_nSlot;
    }
    m_rcRow = row;
    m_nFirstId = firstId;
    // Kinds for which no control gets made keep these zero-width entries.
    for (int k = 0; k < kColumnCount; ++k)
        m_aColumns[static_cast<std::size_t>(k)] = {k, 0, 0, 0};
    // A key is eleven bits: the channel in the low four, the port above them.
    m_wKey = slotTrack->GetChannelMapEntry(m_nSlot) & 0x7FF;
    // Must be current before the closing Refresh, which lights the solo button by comparing the
    // row's key with it.
    doc->m_wSoloKey = doc->GetSoloKey();
    // Read before the loop because the name label and the name edit take their text from m_strName
    // as they are made.
    ReadNameText();

    // Combos take four fifths of the row and bars seven eighths, rounded, both centred. A row 20
    // high gives combos of 16 starting 8 above the centre, and bars of (140 + 4) / 8 = 18 starting
    // 9 above it.
    const int height = row.height();
    const int centre = row.top() + height / 2;
    const int comboHeight = height * 4 / 5;
    const int barHeight = (height * 7 + 4) / 8;
    bool last = false;
    for (int i = 0; i < columnCount && i < kColumnCount; ++i) {
        const ConsoleColumnPlace& column = columns[static_cast<std::size_t>(i)];
        const QRect r(row.left() + column.nX, row.top(), column.nWidth, height);
        // Buttons and the colour label are drawn square, as large as the smaller dimension allows.
        // In a column 30 wide and 20 high the side is 20 and the square starts 5 pixels in.
        const int side = std::min(height, column.nWidth);
        const QRect square(r.left() + (r.width() - side) / 2, r.top() + (r.height() - side) / 2,
                           side, side);
        QRect place = r;
        switch (column.nKind) {
        case kColTrack:
        case kColNameText:
        case kColVolumeText:
        case kColPanText:
            place = r.translated(0, 2);
            break;
        case kColChannel:
        case kColPort:
        case kColInstrument:
        case kColTranspose:
            place = QRect(r.left(), centre - comboHeight / 2, r.width(), comboHeight);
            break;
        case kColVolume:
        case kColPan:
            place = QRect(r.left(), centre - barHeight / 2, r.width(), barHeight);
            break;
        case kColColour:
        case kColLock:
        case kColMute:
        case kColSolo:
            place = square;
            break;
        default:
            break;
        }
        makeControl(column.nKind, place, parent, firstId + column.nIdOffset);
        // Controls are stored by kind, not by position in the table, so the table may list its
        // columns in another order.
        if (m_apControls[static_cast<std::size_t>(column.nKind)] != nullptr) {
            m_aColumns[static_cast<std::size_t>(column.nKind)] = column;
            last = i == kColumnCount - 1;
        }
    }
    // The cached values have to be loaded first: Refresh then brings the controls into line with
    // them and with the document.
    loadInitialValues(initial);
    Refresh(kColColour, kColTranspose);
    return last;
}

// Creates the control of one kind and wires it to OnColumn. The callbacks copy `kind` but hold the
// row by pointer, so they are valid only as long as the row lives.
void CConsoleTrackRow::makeControl(int kind, const QRect& rect, QWidget* parent, int id)
{
    CMidDoc* doc = document();
    const auto label = [&](Qt::Alignment alignment) {
        auto* text = new QLabel(parent);
        text->setGeometry(rect);
        text->setAlignment(alignment | Qt::AlignTop);
        text->setProperty("controlId", id);
        return text;
    };
    const auto combo = [&]() {
        auto* box = new CMCComboBox(parent, id, rect);
        box->SetItemHeight(0, rect.height());
        // Combos report code 1 and toggles code 0; the transposition branch of OnColumn acts on
        // code 1 alone.
        box->m_fnSelChange = [this, kind](int /*id*/) { OnColumn(kind, 1, 0, true); };
        return box;
    };
    const auto toggle = [&]() {
        auto* button = new CToggleBitmapButton(parent, id);
        button->setGeometry(rect);
        button->SetBitmaps(kToggleNormal, kTogglePressed);
        button->SetMask(kToggleMask);
        button->m_fnClicked = [this, kind](int /*id*/) { OnColumn(kind, 0, 0, true); };
        return button;
    };
    const auto bar = [&]() {
        auto* scroll = new CMCScrollBar(parent, id);
        scroll->setGeometry(rect);
        scroll->SetBitmaps(kBarTrack, kBarThumb,
                           QRect(kBarInset, 0, rect.width() - 2 * kBarInset, rect.height()),
                           kBarTrackMask, kBarThumbMask);
        scroll->SetRange(0, 127, false);
        // Bars hand over the raw scroll code and position; onBar works out the new value. Each
        // event arrives as final, so it is also stored in the sequence and the score.
        scroll->m_fnScroll = [this, kind](int code, int position) {
            OnColumn(kind, code, position, true);
        };
        return scroll;
    };
    QWidget* made = nullptr;
    bool shown = true;
    switch (kind) {
    case kColTrack:
        m_pTrackNumber = label(Qt::AlignRight);
        m_pTrackNumber->setText(QString::number(m_nTrack));
        made = m_pTrackNumber;
        break;
    case kColColour: {
        CMidiTrack* slotTrack = track();
        const std::uint32_t colour =
            slotTrack != nullptr && doc != nullptr ? slotTrack->GetVoiceColor(*doc, m_nSlot) : 0;
        m_pColour = new CColorLabel(parent, id, m_nVoice, colourOf(colour), rect);
        m_pColour->m_fnClicked = [this](int /*id*/) { OnColumn(kColColour, 0, 0, true); };
        made = m_pColour;
        break;
    }
    case kColNameText:
        m_pNameText = label(Qt::AlignLeft);
        m_pNameText->setText(m_strName);
        // The plain name label starts out hidden, and the name edit shows the same text.
        shown = false;
        made = m_pNameText;
        break;
    case kColPartName:
        m_pNameEdit = new QLineEdit(parent);
        m_pNameEdit->setGeometry(rect);
        m_pNameEdit->setText(m_strName);
        m_pNameEdit->setProperty("controlId", id);
        // The edit is also the context object, so the connection ends with it. Qt emits this
        // signal on Return and on loss of focus alike, whether or not the text changed; onName
        // sorts out the latter.
        QObject::connect(m_pNameEdit, &QLineEdit::editingFinished, m_pNameEdit,
                         [this] { OnColumn(kColPartName, 0, 0, true); });
        made = m_pNameEdit;
        break;
    case kColChannel:
        m_pChannel = combo();
        m_pChannel->InitStorage(16);
        // Item data is the channel counted from 0, one less than the label. Refresh selects by
        // channel number directly, so the items have to stay in this order.
        for (int channel = 1; channel <= 16; ++channel)
            m_pChannel->SetItemData(m_pChannel->AddString(QString::asprintf("%2d", channel)),
                                    channel - 1);
        made = m_pChannel;
        break;
    case kColPort:
        m_pPort = combo();
        listPorts(m_wKey >> 4);
        made = m_pPort;
        break;
    case kColLock:
        m_pLock = toggle();
        // The lock applies to score voices only, so its button stays hidden for an unbound
        // document.
        shown = doc != nullptr && doc->IsBound();
        made = m_pLock;
        break;
    case kColInstrument:
        m_pInstrument = combo();
        m_pInstrument->SetLabelAlignment(0);
        made = m_pInstrument;
        // The member is set before this call because FillInstrumentList returns at once when it is
        // null. The program itself gets selected by the Refresh at the end of Create.
        FillInstrumentList();
        break;
    case kColMute:
        made = m_pMute = toggle();
        break;
    case kColSolo:
        made = m_pSolo = toggle();
        break;
    case kColVolume:
        made = m_pVolume = bar();
        break;
    case kColVolumeText:
        m_pVolumeText = label(Qt::AlignRight);
        made = m_pVolumeText;
        break;
    case kColPan:
        made = m_pPan = bar();
        break;
    case kColPanText:
        m_pPanText = label(Qt::AlignRight);
        made = m_pPanText;
        break;
    case kColTranspose:
        m_pTranspose = combo();
        m_pTranspose->InitStorage(2 * kTransposeRange + 1);
        // The list runs from the highest shift down, so shift t sits at index kTransposeRange - t
        // and zero in the middle. Refresh uses that formula to select the item.
        for (int t = kTransposeRange; t >= -kTransposeRange; --t)
            m_pTranspose->SetItemData(m_pTranspose->AddString(QString::number(t)), t);
        made = m_pTranspose;
        break;
    default:
        break;
    }
    // A kind without a case leaves null here, which the other methods take as "this row has no
    // such control".
    m_apControls[static_cast<std::size_t>(kind)] = made;
    if (made != nullptr)
        reveal(kind, shown);
}

// Rebuilds the port list and selects `port` in it.
void CConsoleTrackRow::listPorts(int port)
{
    // With no port to list the list stays as it was.
    const std::vector<std::pair<std::string, int>> items = MidiDeviceItems(false, false, kPortLetters);
    if (items.empty())
        return;
    // The old choice is remembered by port number, not by index, because the rebuilt list may hold
    // different ports.
    const int previous = m_pPort->GetItemData(m_pPort->GetCurSel());
    m_pPort->ResetContent();
    for (const auto& [label, device] : items)
        m_pPort->SetItemData(m_pPort->AddString(QString::fromStdString(label)), device);
    // Tries the wanted port, then the one selected before, then the first item. The combo can
    // therefore show another port than the row's key names.
    if (!selectPort(port) && !selectPort(previous))
        m_pPort->SetCurSel(0);
}

// Selects by item data and returns false, with the selection untouched, when the port is not
// listed.
bool CConsoleTrackRow::selectPort(int port)
{
    for (int i = 0; i < m_pPort->GetCount(); ++i)
        if (m_pPort->GetItemData(i) == port) {
            m_pPort->SetCurSel(i);
            return true;
        }
    return false;
}

// Records whether the control is meant to be visible, apart from whether it is at the moment.
// SetLive applies the record when the row becomes live.
void CConsoleTrackRow::reveal(int kind, bool shown)
{
    QWidget* control = m_apControls[static_cast<std::size_t>(kind)];
    m_aShown[static_cast<std::size_t>(kind)] = shown;
    // An idle row's control is hidden from the start: showing it only to
    // hide it again costs the show's polish and notifications.
    control->setVisible(m_bLive && shown);
}

// Sets the cached program, volume and pan. With `initial`, settings whose "set" flag is clear are
// first filled from the sequence's own program change and controllers 7 (volume) and 10 (pan);
// values already set are kept, and so is the entry's value when no event is found.
void CConsoleTrackRow::loadInitialValues(bool initial)
{
    CMidDoc* doc = document();
    if (doc == nullptr || m_wKey >= CMidiContext::kChannelKeys)
        return;
    CMidiChannelSettings& entry = doc->m_aChannelSettings[m_wKey];
    CMidiSequence& sequence = doc->GetSequence();
    if (initial && (entry.bFlags & CMidiChannelSettings::kProgramSet) == 0)
        if (const CProgramEvent* found =
                AsProgramEvent(sequence.FindProgramChangeAt(*doc, m_wKey, 0)))
            entry.bProgram = found->GetData1();
    if (initial && (entry.bFlags & CMidiChannelSettings::kVolumeSet) == 0)
        if (const CControlEvent* found =
                AsControlEvent(sequence.FindControlChangeAt(*doc, 7, m_wKey, 0)))
            entry.bVolume = found->GetData2();
    if (initial && (entry.bFlags & CMidiChannelSettings::kPanSet) == 0)
        if (const CControlEvent* found =
                AsControlEvent(sequence.FindControlChangeAt(*doc, 10, m_wKey, 0)))
            entry.bPan = found->GetData2();
    // A value above 127 is no MIDI value and shows as program 0, volume 100 or centre pan: a
    // stored 255 for pan becomes 64. Only the row's cache is corrected; the document's entry stays
    // as it is. Refresh applies the same substitutes.
    m_bProgram = entry.bProgram > 127 ? 0 : entry.bProgram;
    m_bVolume = entry.bVolume > 127 ? 100 : entry.bVolume;
    m_bPan = entry.bPan > 127 ? 64 : entry.bPan;
    // The controls take these values from the Refresh that follows.
}

// Takes the key from the track's channel map, which is the authority for it; m_wKey is a copy.
// Without a track the old key stays.
void CConsoleTrackRow::ReadKey()
{
    if (const CMidiTrack* slotTrack = track())
        m_wKey = slotTrack->GetChannelMapEntry(m_nSlot) & 0x7FF;
}

// Prefers the name the track gives for this slot and falls back to the track's display name when
// that is empty. Without a document or track the previous text stays.
void CConsoleTrackRow::ReadNameText()
{
    CMidiTrack* slotTrack = track();
    CMidDoc* doc = document();
    if (slotTrack == nullptr || doc == nullptr)
        return;
    std::string name;
    slotTrack->GetProgramAndName(*doc, m_nSlot, name);
    if (name.empty()) {
        std::array<char, kNameLength + 1> buffer{};
        slotTrack->GetDisplayName(buffer.data(), static_cast<int>(buffer.size()), 4);
        name = buffer.data();
    }
    // The cut is made on the Windows-1252 bytes, where one byte is one character. Cutting after
    // the conversion could split a UTF-8 sequence.
    if (name.size() > static_cast<std::size_t>(kNameLength))
        name.resize(kNameLength);
    m_strName = QString::fromStdString(Cp1252ToUtf8(name));
}

// Fills the list with 128 drum or program names, according to the row's key. It has to run again
// when the key moves between a drum and a melodic channel or when the instrument definitions
// change.
void CConsoleTrackRow::FillInstrumentList()
{
    CMidDoc* doc = document();
    if (m_pInstrument == nullptr || doc == nullptr)
        return;
    // The selection is kept by index. That works across a refill because index and program number
    // are the same: names change, positions do not.
    const int selected = m_pInstrument->GetCurSel();
    m_pInstrument->ResetContent();
    const MidiOutputTable& table = GetOutputDeviceTable();
    const int port = m_wKey >> 4;
    // The same fallbacks as in IsDrumChannel, so the names and the drum test come from one
    // definition.
    const MidiOutputRow& row =
        table.aRows[static_cast<std::size_t>(port < table.nCount ? port : 0)];
    const std::size_t set =
        m_wKey < CMidiContext::kChannelKeys ? doc->m_aChannelSettings[m_wKey].wInstrument : 0;
    const MidiInstrumentDefinition& definition =
        row.aDefinitions[set < row.aDefinitions.size() ? set : 0];
    const bool drums = IsDrumChannel(*doc, m_wKey);
    m_pInstrument->InitStorage(128);
    for (int i = 0; i < 128; ++i) {
        const std::string name = drums ? FormatDrumName(i, definition.nDrumSet)
                                       : FormatProgramName(i, definition.nInstrumentSet);
        m_pInstrument->SetItemData(
            m_pInstrument->AddString(QString::fromStdString(Cp1252ToUtf8(name))), i);
    }
    if (selected >= 0)
        m_pInstrument->SetCurSel(selected);
}

// Brings the columns from `first` to `last` up to date with the document, skipping those without a
// control. It writes to the row's cache and controls only. Column ranges follow the order of the
// kinds, so callers can name neighbouring columns as a pair.
void CConsoleTrackRow::Refresh(int first, int last)
{
    Changed();
    CMidDoc* doc = document();
    CMidiTrack* slotTrack = track();
    if (doc == nullptr || slotTrack == nullptr)
        return;
    // The mapping from tracks to voices belongs to the score, so the voice is asked for again
    // here.
    if (doc->IsBound()) {
        int part = 0;
        doc->TrackToPartVoice(m_nTrack, part, m_nVoice);
    }
    const CMidiChannelSettings& entry = m_wKey < CMidiContext::kChannelKeys
                                            ? doc->m_aChannelSettings[m_wKey]
                                            : doc->m_NoChannelSettings;
    // A bar and its number are updated together by whichever of the two columns comes first; these
    // flags keep the second from doing it again.
    bool volumeDone = false;
    bool panDone = false;
    // Starts at 1 at the lowest: kind 0 has nothing to refresh.
    for (int kind = std::max(first, 1); kind <= last && kind < kColumnCount; ++kind) {
        if (m_apControls[static_cast<std::size_t>(kind)] == nullptr)
            continue;
        switch (kind) {
        case kColColour:
            m_pColour->SetColor(colourOf(slotTrack->GetVoiceColor(*doc, m_nSlot)));
            break;
        case kColPartName:
            ReadNameText();
            m_pNameEdit->setText(m_strName);
            if (m_pNameText != nullptr)
                m_pNameText->setText(m_strName);
            break;
        // Compares the map with both the cached key and the combo, as either may be out of step.
        // Only the low four bits of the key are replaced; the port stays.
        case kColChannel: {
            const int channel = slotTrack->GetChannelMapEntry(m_nSlot) & 0x0F;
            if (channel != (m_wKey & 0x0F) || channel != m_pChannel->GetCurSel()) {
                m_wKey = static_cast<std::uint16_t>((m_wKey & 0x7F0) | channel);
                m_pChannel->SetCurSel(channel);
            }
            break;
        }
        case kColPort: {
            const int port = (slotTrack->GetChannelMapEntry(m_nSlot) & 0x7FF) >> 4;
            // The combo is compared by item data because a port's position in the list need not
            // equal its number.
            if (port != (m_wKey >> 4) || port != m_pPort->GetItemData(m_pPort->GetCurSel())) {
                m_wKey = static_cast<std::uint16_t>(port << 4 | (m_wKey & 0x0F));
                selectPort(port);
            }
            break;
        }
        case kColInstrument: {
            const int program = entry.bProgram > 127 ? 0 : entry.bProgram;
            // The second test matters after Create and after a refill, when the cached program
            // already matches but the list shows something else.
            if (program != m_bProgram || program != m_pInstrument->GetCurSel()) {
                m_bProgram = program;
                m_pInstrument->SetCurSel(program);
            }
            break;
        }
        case kColLock:
            if (doc->IsBound()) {
                const bool lock = doc->GetTrackVoiceFlags(m_nTrack) != 0;
                if (lock != m_bLock || lock != m_pLock->IsOn()) {
                    m_bLock = lock;
                    m_pLock->SetOn(lock);
                }
            }
            break;
        case kColMute: {
            const bool mute = (entry.bFlags & CMidiChannelSettings::kMuted) != 0;
            m_bMute = mute;
            m_pMute->SetOn(mute);
            break;
        }
        case kColSolo:
            // Solo belongs to a key, so all rows on the soloed key light up together.
            m_bSolo = m_wKey == doc->m_wSoloKey;
            m_pSolo->SetOn(m_bSolo);
            break;
        case kColVolume:
        case kColVolumeText: {
            const int volume = entry.bVolume > 127 ? 100 : entry.bVolume;
            // The bar's column always sets its controls, even for an equal value; the text column
            // alone acts only when the value differs from the cache.
            if ((volume != m_bVolume || kind == kColVolume) && !volumeDone) {
                m_bVolume = volume;
                if (m_pVolume != nullptr)
                    m_pVolume->SetPos(volume, true);
                if (m_pVolumeText != nullptr)
                    m_pVolumeText->setText(QString::number(volume));
                volumeDone = true;
            }
            break;
        }
        case kColPan:
        case kColPanText: {
            const int pan = entry.bPan > 127 ? 64 : entry.bPan;
            if ((pan != m_bPan || kind == kColPan) && !panDone) {
                m_bPan = pan;
                if (m_pPan != nullptr)
                    m_pPan->SetPos(pan, true);
                // The number is shown relative to the centre: 64 reads 0, 0 reads -64 and 127
                // reads 63.
                if (m_pPanText != nullptr)
                    m_pPanText->setText(QString::number(pan - 64));
                panDone = true;
            }
            break;
        }
        case kColTranspose:
            if (entry.chTranspose != m_chTranspose ||
                m_pTranspose->GetCurSel() != kTransposeRange - m_chTranspose) {
                m_chTranspose = entry.chTranspose;
                m_pTranspose->SetCurSel(kTransposeRange - m_chTranspose);
            }
            break;
        default:
            break;
        }
    }
}

// Sends a change to the score, and does nothing for an unbound document, so callers need not test
// for one. A caller sets only the fields it changes and leaves the others at their defaults.
void CConsoleTrackRow::passToScore(const ScoreVoiceChange& change)
{
    CMidDoc* doc = document();
    if (doc == nullptr || !doc->IsBound())
        return;
    int part = 0;
    int voice = 0;
    // Part and voice are looked up afresh instead of taking the cached m_nVoice, so the change
    // goes to the voice the track maps to now.
    doc->TrackToPartVoice(m_nTrack, part, voice);
    doc->ApplyVoiceSettingsToScore(change.nColourIndex, part, 0, voice, change.colour, change.pName,
                                   change.nPort, change.nChannel, change.nProgram, change.nMute,
                                   change.nSolo, change.nVolume, change.nPan, change.nTransposition,
                                   change.nLock, true);
}

// Passes the cached state, not the button's, so the row has to be refreshed first when another row
// caused the change.
void CConsoleTrackRow::PassMuteToScore()
{
    if (track() == nullptr)
        return;
    ScoreVoiceChange change;
    change.nMute = m_bMute ? 1 : 0;
    passToScore(change);
}

void CConsoleTrackRow::PassSoloToScore()
{
    if (track() == nullptr)
        return;
    ScoreVoiceChange change;
    change.nSolo = m_bSolo ? 1 : 0;
    passToScore(change);
}

// For use after a solo, which can change the mutes of many channels at once. The rows must have
// been refreshed before, as each passes its cached state.
void SendRowMutesToScore()
{
    for (CConsoleTrackRow* row : std::vector<CConsoleTrackRow*>(rowList()))
        row->PassMuteToScore();
}

void SendRowSolosToScore()
{
    // A row passing "off" ends the score's solo pair whichever voice holds
    // it, so the rows that are off go first and the soloed row last.
    const std::vector<CConsoleTrackRow*> rows = rowList();
    // Two passes over the same copy: the first handles rows with solo off, the second those with
    // it on.
    for (const bool on : {false, true})
        for (CConsoleTrackRow* row : rows)
            if (row->ShownSolo() == on)
                row->PassSoloToScore();
}

// Entry point for a change made in a control. The control already shows the new state; the
// handlers compare it with the cache or store it. `code` and `value` matter to the bars, and
// `code` also to the transposition.
void CConsoleTrackRow::OnColumn(int kind, int code, int value, bool final)
{
    Changed();
    CMidDoc* doc = document();
    CMidiTrack* slotTrack = track();
    if (doc == nullptr || slotTrack == nullptr)
        return;
    // Taken before any handler runs, for the restoring step at the end.
    const bool wasModified = doc->IsModified();
    // The map may have changed since the last refresh, and the handlers below index the channel
    // settings by this key.
    ReadKey();
    switch (kind) {
    case kColColour:
        onColour();
        break;
    case kColPartName:
        onName();
        break;
    case kColChannel: {
        const int channel = m_pChannel->GetItemData(m_pChannel->GetCurSel());
        // The new key keeps the port bits: channel 5 chosen on key 0x12 gives 0x15. A negative
        // item value means no usable selection and is ignored.
        if (channel >= 0 && channel != (m_wKey & 0x0F))
            changeKey(static_cast<std::uint16_t>((m_wKey & 0x7F0) | channel), false);
        break;
    }
    case kColPort: {
        const int port = m_pPort->GetItemData(m_pPort->GetCurSel());
        // Here the channel bits are kept instead: port 2 chosen on key 0x12 gives 0x22. The upper
        // bound keeps the key within the ports there are.
        if (port >= 0 && port < kMidiOutputPorts && port != (m_wKey >> 4))
            changeKey(static_cast<std::uint16_t>(port << 4 | (m_wKey & 0x0F)), true);
        break;
    }
    case kColLock:
        if (m_pLock != nullptr && m_pLock->IsOn() != m_bLock) {
            m_bLock = m_pLock->IsOn();
            ScoreVoiceChange change;
            change.nLock = m_bLock ? 1 : 0;
            passToScore(change);
        }
        break;
    // The settings entry changes first, then the change is stored in one of three ways. A bound
    // document takes it into its sequence and score; an unbound one with an active player only
    // gets the flag and is marked modified, its sequence left untouched; an unbound one with an
    // inactive player has it written into the sequence.
    case kColInstrument: {
        const int program = m_pInstrument->GetCurSel();
        if (program < 0 || m_wKey >= CMidiContext::kChannelKeys)
            break;
        CMidiChannelSettings& entry = doc->m_aChannelSettings[m_wKey];
        m_bProgram = program;
        entry.bProgram = static_cast<std::uint8_t>(program);
        if (doc->IsBound()) {
            entry.bFlags |= CMidiChannelSettings::kProgramSet;
            doc->GetSequence().SetProgramForEntry(*doc, m_wKey, 0, program);
            ScoreVoiceChange change;
            change.nProgram = program;
            passToScore(change);
        } else if (doc->GetPlayer().IsActive()) {
            entry.bFlags |= CMidiChannelSettings::kProgramSet;
            doc->SetModifiedFlag(true);
        } else {
            doc->GetSequence().SetProgramForEntry(*doc, m_wKey, 0, program);
        }
        // Other rows on the same key read the entry just written and follow.
        RefreshRowsByKey(m_wKey, kColInstrument, kColInstrument);
        // Controller 123 (all notes off) goes first so that notes of the old program end before
        // the new one takes over. Program 5 on key 0x12 then goes out as 0x010005C2, followed by
        // the channel's flags.
        doc->SendTimerMessage(channelWord(m_wKey, 0x7BB0), 0);
        doc->SendTimerMessage(channelWord(m_wKey, static_cast<std::uint32_t>(program) << 8 | 0xC0),
                              0);
        doc->SendTimerMessage(keyWord(kChannelFlags, m_wKey, entry.bFlags), 0);
        break;
    }
    case kColMute:
        onMute();
        break;
    case kColSolo:
        onSolo();
        break;
    case kColVolume:
    case kColPan:
        onBar(kind, code, value, final);
        break;
    // Stores the shift for the whole key, so it applies to all rows sharing it. Sounding notes are
    // ended before the new shift is sent.
    case kColTranspose: {
        if (code != 1 || m_wKey >= CMidiContext::kChannelKeys)
            break;
        const int t = m_pTranspose->GetItemData(m_pTranspose->GetCurSel());
        m_chTranspose = t;
        doc->m_aChannelSettings[m_wKey].chTranspose = static_cast<std::int8_t>(t);
        ScoreVoiceChange change;
        change.nTransposition = t;
        passToScore(change);
        RefreshRowsByKey(m_wKey, kColTranspose, kColTranspose);
        doc->SendTimerMessage(channelWord(m_wKey, 0x7BB0), 0);
        doc->SendTimerMessage(keyWord(kTransposition, m_wKey, static_cast<std::uint32_t>(t) & 0xFF),
                              0);
        break;
    }
    default:
        break;
    }
    // A bound document that was unmodified before the edit is set back to unmodified, whatever the
    // handlers did to the flag. One that was already modified stays so.
    if (doc->IsBound() && !wasModified)
        doc->SetModifiedFlag(false);
}

// Asks for a new colour for this slot's voice and applies it. Cancel, an unchanged colour, a slot
// without a colour entry or a pane without a chooser all end it with nothing changed.
void CConsoleTrackRow::onColour()
{
    CMidDoc* doc = document();
    CMidiTrack* slotTrack = track();
    // The voice colour dialog belongs to a score's image in the part colour
    // mode; elsewhere the user is told why nothing happens.
    if (!doc->IsBound() || (doc->GetColorMode() & 3) != kPartColourMode) {
        platform::ShowMessage(kIdsColourModeOnly, kIdsConsoleError, platform::MsgButtons::Ok,
                              platform::MsgIcon::Error);
        return;
    }
    // In the part colour mode the slot's voice pair names the entry of the
    // score's voice colours the label shows.
    const int index = m_nSlot < slotTrack->GetVoicePairCount()
                          ? slotTrack->GetVoicePair(m_nSlot) >> 8
                          : kNoColourEntry;
    if (index == kNoColourEntry || m_pColour == nullptr || !m_Pane.m_fnChooseColour)
        return;
    const QColor shown = m_pColour->GetColor();
    const auto current =
        static_cast<std::uint32_t>(shown.red() | shown.green() << 8 | shown.blue() << 16);
    const std::optional<std::uint32_t> chosen = m_Pane.m_fnChooseColour(current, m_pColour);
    if (!chosen || *chosen == current)
        return;
    ScoreVoiceChange change;
    change.nColourIndex = index;
    change.colour = static_cast<std::int32_t>(*chosen);
    passToScore(change);
    // All rows are refreshed, not only this one, because other slots may name the same colour
    // entry.
    RefreshRowsByKey(CMidDoc::kNoKey, kColColour, kColColour);
    doc->VoiceColoursChanged();
}

// Applies an edited name. The comparison with m_strName drops the signals that come from merely
// leaving the field.
void CConsoleTrackRow::onName()
{
    CMidDoc* doc = document();
    CMidiTrack* slotTrack = track();
    if (m_pNameEdit == nullptr || doc == nullptr || slotTrack == nullptr)
        return;
    QString text = m_pNameEdit->text();
    if (text == m_strName)
        return;
    // The limit applies to score part names alone; an unbound document takes the text as typed.
    if (doc->IsBound() && text.size() > kScorePartNameLength)
        text.truncate(kScorePartNameLength);
    const std::string bytes = Utf8ToCp1252(text.toStdString());
    ScoreVoiceChange change;
    // Points into `bytes`, which therefore has to outlive the passToScore call.
    change.pName = bytes.c_str();
    passToScore(change);
    // The name belongs to the voice, so each slot of this track with the same voice receives it,
    // along with that row's own program. In an unbound document voice equals slot and only this
    // row matches.
    for (CConsoleTrackRow* row : std::vector<CConsoleTrackRow*>(rowList()))
        if (row->m_nTrack == m_nTrack && row->m_nVoice == m_nVoice)
            slotTrack->SetInstrumentName(*doc, row->m_nSlot, bytes, row->m_bProgram, true);
    // Also replaces the text in the edit by the name as now stored, so a shortened name becomes
    // visible.
    RefreshRowsByKey(CMidDoc::kNoKey, kColPartName, kColPartName);
}

// Applies the mute button to the key's settings. The cache comparison ends it when the button
// shows what the row already knew.
void CConsoleTrackRow::onMute()
{
    CMidDoc* doc = document();
    if (m_pMute == nullptr || doc == nullptr || m_wKey >= CMidiContext::kChannelKeys)
        return;
    const bool on = m_pMute->IsOn();
    if (on == m_bMute)
        return;
    m_bMute = on;
    CMidiChannelSettings& entry = doc->m_aChannelSettings[m_wKey];
    if (on)
        entry.bFlags |= CMidiChannelSettings::kMuted;
    else
        entry.bFlags &= static_cast<std::uint8_t>(~CMidiChannelSettings::kMuted);
    // Asked for again once the mute flag has changed, and before the refresh below, which compares
    // each row's key with it.
    doc->m_wSoloKey = doc->GetSoloKey();
    // Sounding notes are ended before the timer gets the new flags.
    doc->SendTimerMessage(channelWord(m_wKey, 0x7BB0), 0);
    PassMuteToScore();
    doc->SendTimerMessage(keyWord(kChannelFlags, m_wKey, entry.bFlags), 0);
    RefreshRowsByKey(CMidDoc::kNoKey, kColMute, kColSolo);
    // Comes after the refresh because each row passes its cached solo state, which is only then up
    // to date.
    SendRowSolosToScore();
}

// Solos the row's key or ends the solo. Solo is a single key of the document, so choosing another
// row's solo replaces the earlier one.
void CConsoleTrackRow::onSolo()
{
    CMidDoc* doc = document();
    if (m_pSolo == nullptr || doc == nullptr || m_wKey >= CMidiContext::kChannelKeys)
        return;
    const bool on = m_pSolo->IsOn();
    if (on == m_bSolo)
        return;
    m_bSolo = on;
    if (on) {
        doc->m_wSoloKey = m_wKey;
        doc->Solo(m_wKey);
        // The soloed channel must be heard, so a mute it had is lifted. This precedes the refresh,
        // which reads the mute buttons from these flags.
        doc->m_aChannelSettings[m_wKey].bFlags &=
            static_cast<std::uint8_t>(~CMidiChannelSettings::kMuted);
    } else {
        doc->m_wSoloKey = CMidDoc::kNoKey;
        doc->Unsolo();
    }
    PassSoloToScore();
    RefreshRowsByKey(CMidDoc::kNoKey, kColMute, kColSolo);
    // Solo changes mutes, so the score gets the mutes of all rows, again only after they have been
    // refreshed.
    SendRowMutesToScore();
}

// Handles both bars. The step is taken from the cached value, so a page down at volume 100 gives
// 110. A change that is not final still reaches the controls, the settings and the timer, but not
// the sequence, the score or the "set" flag.
void CConsoleTrackRow::onBar(int kind, int code, int value, bool final)
{
    CMidDoc* doc = document();
    if (doc == nullptr || m_wKey >= CMidiContext::kChannelKeys)
        return;
    const bool volume = kind == kColVolume;
    const int shown = volume ? m_bVolume : m_bPan;
    const int v = RowScrollStep(shown, code, value);
    CMCScrollBar* bar = volume ? m_pVolume : m_pPan;
    QLabel* text = volume ? m_pVolumeText : m_pPanText;
    if (bar != nullptr)
        bar->SetPos(v, true);
    if (text != nullptr)
        text->setText(QString::number(volume ? v : v - 64));
    // Both the entry and the cache take the value before the refresh; otherwise Refresh would read
    // the old entry and move the bar back.
    CMidiChannelSettings& entry = doc->m_aChannelSettings[m_wKey];
    (volume ? m_bVolume : m_bPan) = v;
    (volume ? entry.bVolume : entry.bPan) = static_cast<std::uint8_t>(v);
    const int controller = volume ? 7 : 10;
    const std::uint8_t flag =
        volume ? CMidiChannelSettings::kVolumeSet : CMidiChannelSettings::kPanSet;
    if (final) {
        if (doc->IsBound()) {
            entry.bFlags |= flag;
            doc->GetSequence().SetControllerForEntry(*doc, m_wKey, 0, controller, v);
            // The score keeps the pan signed around the centre.
            ScoreVoiceChange change;
            (volume ? change.nVolume : change.nPan) = volume ? v : v - kCentrePan;
            passToScore(change);
        } else if (doc->GetPlayer().IsActive()) {
            entry.bFlags |= flag;
            doc->SetModifiedFlag(true);
        } else {
            doc->GetSequence().SetControllerForEntry(*doc, m_wKey, 0, controller, v);
        }
    }
    // `kind + 1` covers the number beside the bar, which relies on each text kind directly
    // following its bar's kind.
    RefreshRowsByKey(m_wKey, kind, kind + 1);
    // Goes out as a control change with the value in the third byte: volume 100 on key 0x12 is
    // 0x016407B2.
    doc->SendTimerMessage(channelWord(m_wKey, static_cast<std::uint32_t>(v) << 16 |
                                                  static_cast<std::uint32_t>(controller) << 8 |
                                                  0xB0),
                          0);
    doc->SendTimerMessage(keyWord(kChannelFlags, m_wKey, entry.bFlags), 0);
}

// Moves the slot to another key. If nobody uses that key, it takes over this row's settings; if it
// is in use, its settings stand and the row adopts them in the refresh that follows. Keys outside
// the settings array are refused.
void CConsoleTrackRow::changeKey(std::uint16_t newKey, bool portChange)
{
    CMidDoc* doc = document();
    CMidiTrack* slotTrack = track();
    if (doc == nullptr || slotTrack == nullptr || newKey >= CMidiContext::kChannelKeys)
        return;
    // Kept apart because RefreshRowsOfSlot below makes this row read its key again, after which
    // m_wKey already holds the new one.
    const std::uint16_t oldKey = m_wKey;
    // Asked before the slot's map entry changes, while this slot is still on its old key.
    if (doc->CountKeyUsers(newKey) == 0) {
        CMidiChannelSettings& entry = doc->m_aChannelSettings[newKey];
        entry.bProgram = static_cast<std::uint8_t>(m_bProgram);
        entry.bVolume = static_cast<std::uint8_t>(m_bVolume);
        entry.bPan = static_cast<std::uint8_t>(m_bPan);
        // The shift travels with a change of port only; after a change of channel the new key
        // keeps the shift it had.
        if (portChange)
            entry.chTranspose = static_cast<std::int8_t>(m_chTranspose);
        entry.bFlags = doc->m_aChannelSettings[oldKey].bFlags;
        // The timer has to learn the values of the newly used channel too: program, volume (7),
        // pan (10), then the flags.
        doc->SendTimerMessage(
            channelWord(newKey, static_cast<std::uint32_t>(m_bProgram) << 8 | 0xC0), 0);
        doc->SendTimerMessage(
            channelWord(newKey, static_cast<std::uint32_t>(m_bVolume) << 16 | 0x07B0), 0);
        doc->SendTimerMessage(
            channelWord(newKey, static_cast<std::uint32_t>(m_bPan) << 16 | 0x0AB0), 0);
        doc->SendTimerMessage(keyWord(kChannelFlags, newKey, entry.bFlags), 0);
        if (portChange)
            doc->SendTimerMessage(
                keyWord(kTransposition, newKey, static_cast<std::uint32_t>(m_chTranspose) & 0xFF),
                0);
    }
    slotTrack->SetChannelMapEntry(m_nSlot, newKey);
    ScoreVoiceChange change;
    change.nPort = newKey >> 4;
    // A track without voice pairs passes -1 in place of a channel.
    change.nChannel = slotTrack->GetVoicePairCount() > 0 ? (newKey & 0x0F) : -1;
    passToScore(change);
    RefreshRowsOfSlot(m_nTrack, m_nSlot, kColNameText, kColTranspose);
    if (oldKey != newKey) {
        doc->SendTimerMessage(keyWord(kKeyMoved, oldKey, newKey), 0);
        const bool wasDrum = IsDrumChannel(*doc, oldKey);
        // Set before the list is refilled, since FillInstrumentList takes its names from m_wKey.
        // The refill happens only when the move crosses between drum and melodic channels.
        m_wKey = newKey;
        if (wasDrum != IsDrumChannel(*doc, newKey))
            FillInstrumentList();
    }
    m_wKey = newKey;
    // A solo does not follow the slot to its new key; it is ended, and all rows show the mutes and
    // solos that result.
    if (oldKey == doc->m_wSoloKey) {
        doc->m_wSoloKey = CMidDoc::kNoKey;
        doc->Unsolo();
        RefreshRowsByKey(CMidDoc::kNoKey, kColMute, kColSolo);
    }
}

// Reacts to a few notification codes and ignores the rest. The two further arguments are not used.
void CConsoleTrackRow::OnDocumentNotify(int code, int /*first*/, int /*second*/)
{
    Changed();
    CMidDoc* doc = document();
    CMidiTrack* slotTrack = track();
    if (doc == nullptr || slotTrack == nullptr)
        return;
    switch (code) {
    case 9:
    case 10:
        FillInstrumentList();
        break;
    // The key is brought up to date before the port list is rebuilt, so the list selects the
    // current port. The timer hears of a move only if the key really differs.
    case 13: {
        const std::uint16_t key = slotTrack->GetChannelMapEntry(m_nSlot) & 0x7FF;
        if (key != m_wKey) {
            doc->SendTimerMessage(keyWord(kKeyMoved, m_wKey, key), 0);
            m_wKey = key;
        }
        if (m_pPort != nullptr)
            listPorts(m_wKey >> 4);
        ScoreVoiceChange change;
        change.nPort = m_wKey >> 4;
        passToScore(change);
        break;
    }
    case 26:
        ReadNameText();
        if (m_pNameText != nullptr)
            m_pNameText->setText(m_strName);
        break;
    default:
        break;
    }
}

// Shifts the row vertically and renumbers its controls, as needed when a row is inserted or
// removed above it. With an id change of 15, a row starting at id 30 then starts at 45.
void CConsoleTrackRow::MoveBy(int dy, int idChange)
{
    for (std::size_t kind = 0; kind < m_apControls.size(); ++kind) {
        QWidget* control = m_apControls[kind];
        if (control == nullptr)
            continue;
        control->move(control->pos() + QPoint(0, dy));
        // Built from the old first id plus the change, so m_nFirstId may be updated only after the
        // loop.
        const int id = m_nFirstId + static_cast<int>(kind) + idChange;
        if (auto* combo = dynamic_cast<CMCComboBox*>(control))
            combo->SetDlgCtrlID(id);
        else if (auto* bar = dynamic_cast<CMCScrollBar*>(control))
            bar->SetDlgCtrlID(id);
        else if (auto* button = dynamic_cast<CStateBitmapButton*>(control))
            button->SetDlgCtrlID(id);
        else if (auto* colour = dynamic_cast<CColorLabel*>(control))
            colour->SetDlgCtrlID(id);
        else
            control->setProperty("controlId", id);
    }
    m_rcRow.translate(0, dy);
    m_nFirstId += idChange;
}

// Deletes the controls and clears both sets of pointers. The typed members point at the same
// widgets as the array and would dangle if only the array were cleared. A second call finds nulls
// and deletes nothing.
void CConsoleTrackRow::DestroyControls()
{
    for (QWidget*& control : m_apControls) {
        delete control;
        control = nullptr;
    }
    m_pTrackNumber = m_pNameText = m_pVolumeText = m_pPanText = nullptr;
    m_pColour = nullptr;
    m_pNameEdit = nullptr;
    m_pChannel = m_pPort = m_pInstrument = m_pTranspose = nullptr;
    m_pLock = m_pMute = m_pSolo = nullptr;
    m_pVolume = m_pPan = nullptr;
}

// Bars and combos paint their background themselves and need the band colour handed to them. It
// must be called after Create, as controls made later do not receive it.
void CConsoleTrackRow::SetBandBrush(QColor colour)
{
    Changed();
    m_BandBrush = colour;
    for (CMCScrollBar* bar : {m_pVolume, m_pPan})
        if (bar != nullptr)
            bar->m_BackgroundBrush = colour;
    for (CMCComboBox* combo : {m_pChannel, m_pPort, m_pInstrument, m_pTranspose})
        if (combo != nullptr)
            combo->m_LabelBrush = colour;
}

void CConsoleTrackRow::EnableTransposition(bool enable)
{
    Changed();
    if (m_pTranspose != nullptr)
        m_pTranspose->setEnabled(enable);
}

// Marks the row's picture as outdated. An idle row is drawn by the pane, so the pane is asked to
// repaint its area; live controls repaint themselves. QWidget::update only queues the painting, so
// methods may call this first and alter the controls afterwards.
void CConsoleTrackRow::Changed()
{
    m_bPictureStale = true;
    if (!m_bLive)
        m_Pane.update(ControlsArea());
}

// Switches between real controls and picture. A row holding the keyboard focus refuses to go idle,
// since hiding the focused control would take the focus away while the user types.
void CConsoleTrackRow::SetLive(bool live)
{
    if (live == m_bLive || (!live && HoldsFocus()))
        return;
    for (std::size_t kind = 0; kind < m_apControls.size(); ++kind) {
        QWidget* control = m_apControls[kind];
        if (control == nullptr)
            continue;
        if (live) {
            control->setVisible(m_aShown[kind]);
        } else {
            // isHidden tells whether the control itself was hidden, regardless of its parents.
            // With isVisible, a hidden console would make each control look unwanted.
            m_aShown[kind] = !control->isHidden();
            control->hide();
        }
    }
    // Set before Changed, which asks the pane to repaint only for an idle row.
    m_bLive = live;
    Changed();
}

// Tells whether a column is meant to be seen. In an idle row all controls are hidden, so the
// recorded state answers in their place.
bool CConsoleTrackRow::Shows(int kind) const
{
    const QWidget* control = Control(kind);
    if (control == nullptr)
        return false;
    return m_bLive ? !control->isHidden() : m_aShown[static_cast<std::size_t>(kind)];
}

// Counts a focused child of a control as well, not just the control itself.
bool CConsoleTrackRow::HoldsFocus() const
{
    const QWidget* focus = QApplication::focusWidget();
    for (const QWidget* control : m_apControls)
        if (focus != nullptr && control != nullptr &&
            (focus == control || control->isAncestorOf(focus)))
            return true;
    return false;
}

// The union of the shown controls' rectangles in the parent's coordinates, empty when none is
// shown. It works for idle rows too, as hidden widgets keep their geometry.
QRect CConsoleTrackRow::ControlsArea() const
{
    QRect area;
    for (int kind = 0; kind < kColumnCount; ++kind)
        if (Shows(kind))
            area |= Control(kind)->geometry();
    return area;
}

// Takes a point in the parent's coordinates and returns the first match in order of kind, or null
// between controls. In an idle row the control found is a hidden widget.
QWidget* CConsoleTrackRow::ControlAt(QPoint point) const
{
    for (int kind = 0; kind < kColumnCount; ++kind)
        if (Shows(kind) && Control(kind)->geometry().contains(point))
            return Control(kind);
    return nullptr;
}

// Accepts a freshly drawn picture, which counts as current until the next Changed.
void CConsoleTrackRow::SetPicture(QPixmap picture)
{
    m_Picture = std::move(picture);
    m_bPictureStale = false;
}
