/*
 * Carries commands from the score side to the MIDI document bound to a score. Entry points that
 * take a header and context look the document up first and give a failure value when there is
 * none, while the device settings, instrument settings and update bracket make the binding
 * instead. Many of them hold a CBusyScope while they change the document. The preview note, the
 * paused-by-edit flag and the last device settings are shared by all scores, so they reflect the
 * latest call and not a particular document. MidiLinkBeginUpdate empties the song and
 * MidiLinkEndUpdate derives measures and timing, so new contents belong between the two.
 */
#include "midi/conversion/midi_bridge.h"

#include "midi/conversion/busy_scope.h"
#include "midi/conversion/midi_link_table.h"
#include "midi/playback/midi_thru.h"
#include "midi/playback/current_mid_doc.h"
#include "midi/playback/mid_doc.h"
#include "midi/playback/midi_controls.h"
#include "midi/playback/midi_device_masks.h"
#include "midi/playback/playback_codes.h"
#include "platform/timer_dll.h"
#include "store/midi_ports.h"

#include <array>
#include <bit>
#include <climits>
#include <utility>

namespace
{

// The views' hints of the bracket and of a play-range bound.
constexpr int kHintSongCleared = 31;
constexpr int kHintTracksRebuilt = 14;
constexpr int kHintRangeMeasure = 7;
// The controls' code of rebuilt tracks.
constexpr int kControlTracks = 14;
// Timer library commands: reset of its state; one device's settings (three
// words), all devices' document byte.
constexpr std::uint32_t kTimerReset = 0x86000000;
// A word holds its command in the top byte, the device number from bit 12 and the value below
// that: device 2 with value 0x40 gives 0x83002040 for the first command.
constexpr std::uint32_t kDeviceCommands[] = {0x83000000, 0x84000000, 0x85000000};
constexpr std::uint32_t kDocumentCommand = 0x82000000;
// Fills the twelve bits of the device field, so a document byte of 5 is sent as 0x82FFF005.
constexpr std::uint32_t kAllDevices = 0xFFF;
constexpr int kDeviceShift = 12;
constexpr int kAllTracks = 127;
constexpr int kAllChannels = 255;

// A note is previewed for this long after edit recording changes (in
// clock ticks, tenths of a millisecond).
constexpr int kPreviewStopTicks = 4000;

// Indexed by device number, not by position among the enabled devices. A disabled device keeps the
// value it had before.
std::array<std::uint16_t, 32> g_anDeviceRecords{};

// The note MidiLinkStartNote sounds until MidiLinkStopNote or
// StopPreviewNote ends it.
struct PreviewNote {
    bool bSounding = false;
    // Kept from the start of the note, so that the delayed stop goes to the same output even if
    // the current document or its output mask has changed meanwhile.
    int nPort = 0;
    int nChannel = 0;
    int nNote = 0;
};
PreviewNote g_PreviewNote;

// Set while a playback stands paused by an edit in the score view.
bool g_bPausedByEdit = false;

// The port of the document's lowest enabled output (0 when none is).
int lowestOutputPort(const CMidDoc& doc)
{
    // The lowest set bit is the port: mask 0b1100 gives 2. Zero needs its own case, because
    // countr_zero would return 32 for it.
    const std::uint32_t mask = doc.m_dwOutputMask;
    return mask == 0 ? 0 : std::countr_zero(mask);
}
// The document byte of the last device settings.
std::uint8_t g_bDocumentDeviceByte = 0;

// The bound document, looked up or made when missing.
CMidDoc* findOrCreate(ScoreHeader* header, ScoreContext* context)
{
    if (CMidDoc* doc = MidiLinkFind(header, context))
        return doc;
    // Creation reports success only as a number, so the new document is fetched by a second
    // lookup. It fails when just one of header and context is null, when the links are off or when
    // the table is full.
    if (MidiLinkCreateDoc(header, context) == 0)
        return nullptr;
    return MidiLinkFind(header, context);
}

// Takes a zero-based table row, one less than the measure numbers given to MidiLinkSetPlayRange.
// The value goes out unchecked, and measureFrom can yield -1 or the row after its match.
void notifyMeasure(CMidDoc& doc, int measure)
{
    CMidiHint hint;
    hint.anValues[0] = measure;
    doc.Notify(nullptr, kHintRangeMeasure, &hint);
}

// The first measure that begins at or after `tick`.
int measureFrom(const CMeasureTable& table, std::int32_t tick)
{
    // If the row found for tick 100 starts at 0, the tick lies inside it and the next row is the
    // answer; a tick equal to the row's start gives that row itself. Without a match, a tick
    // before the first measure gives row 0, and otherwise the result is -1.
    const int m = table.FindMeasure(tick, 0);
    if (m < 0)
        return table.GetCount() > 0 && tick < table.GetMeasureStart(0) ? 0 : -1;
    return table.GetMeasureStart(m) < tick ? m + 1 : m;
}

// The last measure that ends at or before `tick`.
int measureUpTo(const CMeasureTable& table, std::int32_t tick)
{
    // A range end is the tick after its last measure, so the tick before it is looked up. With
    // rows ending at 480 and 960, an end of 480 finds row 0 through 479, while 500 finds row 1,
    // which ends too late, and steps back to row 0. No match gives the last row, or -1 for an
    // empty table.
    const int m = table.FindMeasure(tick - 1, 0);
    if (m < 0)
        return table.GetCount() - 1;
    return table.GetMeasureEnd(m) > tick ? m - 1 : m;
}

bool isRunning(const CMidDoc& doc)
{
    return doc.GetPlayer().IsPlaying();
}

} // namespace

// ---- Transport -----------------------------------------------------------------------

int MidiLinkPlayPauseAt(ScoreHeader* header, ScoreContext* context, std::int32_t tick)
{
    CMidDoc* doc = MidiLinkFind(header, context);
    if (doc == nullptr)
        return 0;
    const CBusyScope busy(*doc);
    // Reached only when a document was found, so a call for an unbound score leaves the flag as it
    // was.
    g_bPausedByEdit = false;
    doc->RemapDisabledPorts();
    // The tick is used only to start an inactive player; otherwise the position is left alone, so
    // a paused playback is not moved.
    if (!doc->GetPlayer().IsActive())
        doc->m_nPlayPosition = tick;
    doc->PlayPause(false);
    return 1;
}

int MidiLinkPauseForEdit(ScoreHeader* header, ScoreContext* context)
{
    if (MidiLinkIsPlaying(header, context) == 0)
        return 0;
    // The tick matters only for an inactive player, so 0 will do here.
    MidiLinkPlayPauseAt(header, context, 0);
    // Must come after the call above, which clears the flag.
    g_bPausedByEdit = true;
    return 1;
}

bool MidiLinkPausedByEdit()
{
    return g_bPausedByEdit;
}

int MidiLinkCanPlay(ScoreHeader* header, ScoreContext* context)
{
    const CMidDoc* doc = MidiLinkFind(header, context);
    return doc != nullptr && doc->CanStartPlay() ? 1 : 0;
}

int MidiLinkCanPlayPause(ScoreHeader* header, ScoreContext* context)
{
    const CMidDoc* doc = MidiLinkFind(header, context);
    // A running document may be unable to start, yet the command must stay available to pause it.
    return doc != nullptr && (doc->CanStartPlay() || isRunning(*doc)) ? 1 : 0;
}

int MidiLinkIsPlaying(ScoreHeader* header, ScoreContext* context)
{
    const CMidDoc* doc = MidiLinkFind(header, context);
    return doc != nullptr && isRunning(*doc) ? 1 : 0;
}

int MidiLinkStop(ScoreHeader* header, ScoreContext* context)
{
    CMidDoc* doc = MidiLinkFind(header, context);
    if (doc == nullptr)
        return 0;
    const CBusyScope busy(*doc);
    g_bPausedByEdit = false;
    doc->Stop();
    return 1;
}

int MidiLinkCanStop(ScoreHeader* header, ScoreContext* context)
{
    const CMidDoc* doc = MidiLinkFind(header, context);
    // Tests IsActive and not isRunning, since a document can be active while its player is paused;
    // MidiLinkResumeCurrent relies on that pair.
    return doc != nullptr && doc->IsActive() ? 1 : 0;
}

int MidiLinkRewind(ScoreHeader* header, ScoreContext* context)
{
    CMidDoc* doc = MidiLinkFind(header, context);
    if (doc == nullptr)
        return 0;
    const CBusyScope busy(*doc);
    doc->Rewind();
    return 1;
}

int MidiLinkSetLoop(ScoreHeader* header, ScoreContext* context, int loop)
{
    CMidDoc* doc = MidiLinkFind(header, context);
    if (doc == nullptr)
        return 0;
    doc->SetLoop(loop != 0);
    return 1;
}

int MidiLinkGetLoop(ScoreHeader* header, ScoreContext* context)
{
    const CMidDoc* doc = MidiLinkFind(header, context);
    return doc != nullptr && doc->GetLoop() ? 1 : 0;
}

int MidiLinkSetPlayRange(ScoreHeader* header, ScoreContext* context, int first, int last)
{
    CMidDoc* doc = MidiLinkFind(header, context);
    if (doc == nullptr)
        return 0;
    const CBusyScope busy(*doc);
    CMeasureTable& table = doc->GetMeasureTable();
    // The lock spans the extension, the lookups and the notifications. An early return added below
    // would leave the table locked.
    table.Lock();
    int startRow = -1;
    // Converts a 1-based measure to a row: first 3 extends the table to three rows and gives row
    // 2. With 0 or 1 the row stays -1, which leaves the start open.
    if (first >= 2) {
        table.ExtendToCount(first);
        startRow = first - 1;
    }
    int endRow = -1;
    // Equal numbers make a range of one measure, so 3 and 3 run from the start of row 2 to its
    // end; 5 and 4 leave the end open.
    if (last >= first && last > 0) {
        table.ExtendToCount(last);
        endRow = last - 1;
    }
    // INT_MAX marks an open bound, the same value ResetTimingState stores.
    const std::int32_t start = startRow >= 0 ? table.GetMeasureStart(startRow) : INT_MAX;
    const std::int32_t end = endRow >= 0 ? table.GetMeasureEnd(endRow) : INT_MAX;
    const std::int32_t oldStart = doc->m_nPlayRangeStart;
    const std::int32_t oldEnd = doc->m_nPlayRangeEnd;
    // Both bounds are stored before the first notification, so a view that reads the range while
    // handling the hint finds the new one.
    doc->m_nPlayRangeStart = start;
    doc->m_nPlayRangeEnd = end;
    if (start != oldStart) {
        // Of the old bound only the tick is known, so its measure has to be searched for; the row
        // of the new bound is at hand.
        if (oldStart != INT_MAX)
            notifyMeasure(*doc, measureFrom(table, oldStart));
        if (start != INT_MAX)
            notifyMeasure(*doc, startRow);
    }
    if (end != oldEnd) {
        if (oldEnd != INT_MAX)
            notifyMeasure(*doc, measureUpTo(table, oldEnd));
        if (end != INT_MAX)
            notifyMeasure(*doc, endRow);
    }
    return table.Unlock();
}

// ---- Console and devices ------------------------------------------------------------

int MidiLinkToggleConsole(ScoreHeader* header, ScoreContext* context, int window)
{
    CMidDoc* doc = MidiLinkFind(header, context);
    if (doc == nullptr)
        return 0;
    if (window == kMidiConsole) {
        doc->m_bConsoleVisible = !doc->m_bConsoleVisible;
        doc->ShowMidiControls(kMidiConsole, doc->m_bConsoleVisible, doc->m_bConsoleVisible, false);
    }
    // A bound document gives 1 even for a window other than kMidiConsole, where nothing changes.
    return 1;
}

int MidiLinkIsConsoleShown(ScoreHeader* header, ScoreContext* context, int window)
{
    const CMidDoc* doc = MidiLinkFind(header, context);
    return doc != nullptr && doc->IsControlVisible(window) ? 1 : 0;
}

int MidiLinkMidiDevices(ScoreHeader* header, ScoreContext* context)
{
    CMidDoc* doc = MidiLinkFind(header, context);
    if (doc == nullptr)
        return 0;
    const CBusyScope busy(*doc);
    // Leaving the dialog without a choice changes no settings, but the thru target is published
    // either way.
    if (const std::optional<MidiDevicesChoice> choice = MidiLinkFrames().AskMidiDevices(*doc))
        doc->OnMidiDevices(*choice);
    PublishMidiThruTarget();
    return 1;
}

int MidiLinkCanChooseDevices(ScoreHeader* header, ScoreContext* context)
{
    const CMidDoc* doc = MidiLinkFind(header, context);
    return doc != nullptr && !isRunning(*doc) ? 1 : 0;
}

int MidiLinkRemapPorts(ScoreHeader* header, ScoreContext* context)
{
    CMidDoc* doc = MidiLinkFind(header, context);
    if (doc == nullptr)
        return 0;
    const CBusyScope busy(*doc);
    doc->RemapDisabledPorts();
    return 1;
}

void MidiLinkSendDeviceSettings(ScoreHeader* header, ScoreContext* context,
                                const std::uint8_t* deviceBytes, std::uint8_t documentByte)
{
    CMidDoc* doc = findOrCreate(header, context);
    if (doc == nullptr)
        return;
    const CBusyScope busy(*doc);
    // Limited by the array as well as by the device count, so the index below stays in range.
    const int devices =
        std::min<int>(GetOutputDeviceTable().nCount, static_cast<int>(g_anDeviceRecords.size()));
    std::uint32_t mask = GetOutputMaskByte();
    for (int device = 0; device < devices && mask != 0; ++device, mask >>= 1) {
        if ((mask & 1) == 0)
            continue;
        // The input is packed and advances only for enabled devices: with mask 0b101 the first
        // byte goes to device 0 and the second to device 2. The caller must supply one byte for
        // each set bit within the device count.
        const std::uint8_t value = *deviceBytes++;
        g_anDeviceRecords[static_cast<std::size_t>(device)] = value;
        for (const std::uint32_t command : kDeviceCommands)
            MidiLinkSendTimer(command | static_cast<std::uint32_t>(device) << kDeviceShift | value,
                              0);
    }
    g_bDocumentDeviceByte = documentByte;
    MidiLinkSendTimer(kDocumentCommand | kAllDevices << kDeviceShift | documentByte, 0);
}

std::uint16_t MidiLinkDeviceRecord(int device)
{
    // A device number outside the array gives 0, the same as a device that was never set.
    return device >= 0 && device < static_cast<int>(g_anDeviceRecords.size())
               ? g_anDeviceRecords[static_cast<std::size_t>(device)]
               : 0;
}

std::uint8_t MidiLinkDocumentDeviceByte()
{
    return g_bDocumentDeviceByte;
}

void MidiLinkInstrumentSettings(ScoreHeader* header, ScoreContext* context)
{
    CMidDoc* doc = findOrCreate(header, context);
    if (doc == nullptr)
        return;
    const CBusyScope busy(*doc);
    MidiLinkFrames().RunInstrumentDialog(*doc, kAllTracks, kAllChannels);
}

// ---- Song -------------------------------------------------------------------------------

int MidiLinkSaveMidiFile(ScoreHeader* header, ScoreContext* context, const std::string& path,
                         int kind)
{
    CMidDoc* doc = MidiLinkFind(header, context);
    if (doc == nullptr)
        return 0;
    const CBusyScope busy(*doc);
    // A failed write is reported by the writer and must not read as saved.
    return doc->SaveMidiFile(path, kind) ? 1 : 0;
}

int MidiLinkRebuildBarMap(ScoreHeader* header, ScoreContext* context)
{
    CMidDoc* doc = MidiLinkFind(header, context);
    if (doc == nullptr)
        return 0;
    const CBusyScope busy(*doc);
    // While MidiLinkEnableViewUpdates has turned updates off, the rows stay as they are and the
    // call still returns 1.
    if (!doc->m_bNoConsole)
        doc->GetSequence().BuildMeasuresFromVoiceEvents(*doc, doc->GetMeasureTable());
    return 1;
}

int MidiLinkAckNotification(ScoreHeader* header, ScoreContext* context, std::uint32_t message)
{
    CMidDoc* doc = MidiLinkFind(header, context);
    if (doc == nullptr)
        return 0;
    doc->OnDisplayMessageAck(message);
    // Read after the acknowledgement; 0 can therefore mean that posting is off as well as that the
    // score is unbound.
    return doc->AreDisplayMessagesOn() ? 1 : 0;
}

int MidiLinkSetEditRecording(ScoreHeader* header, ScoreContext* context, int record)
{
    CMidDoc* doc = MidiLinkFind(header, context);
    if (doc == nullptr)
        return 0;
    const int previous = doc->m_bEditRecording ? 1 : 0;
    doc->m_bEditRecording = record != 0;
    CMidiSequence& sequence = doc->GetSequence();
    // Runs whether or not the setting differs from the previous one, so a repeated call with the
    // same value also drops the undo and redo steps.
    if (!sequence.GetUndoList().IsEmpty() || !sequence.GetRedoList().IsEmpty()) {
        sequence.GetUndoList().Clear();
        sequence.GetRedoList().Clear();
    }
    StopPreviewNote(kPreviewStopTicks);
    return previous;
}

void MidiLinkRefreshParts(ScoreHeader* header, ScoreContext* context, int /*unused*/)
{
    CMidDoc* doc = MidiLinkFind(header, context);
    if (doc == nullptr || doc->GetBoundContext() == nullptr)
        return;
    const CBusyScope busy(*doc);
    // Kept as ticks and put back unchanged after the rebuild; the bounds are not fitted to the new
    // measures.
    const std::int32_t start = doc->m_nPlayRangeStart;
    const std::int32_t end = doc->m_nPlayRangeEnd;
    doc->RefreshFromScore();
    RederivePlayData(*doc);
    // Follows the rebuild, so that its own changes do not leave the document marked as modified.
    doc->SetModifiedFlag(false);
    doc->m_nPlayRangeStart = start;
    doc->m_nPlayRangeEnd = end;
}

int MidiLinkBeginUpdate(ScoreHeader* header, ScoreContext* context)
{
    CMidDoc* doc = findOrCreate(header, context);
    if (doc == nullptr)
        return 0;
    const CBusyScope busy(*doc);
    const CMidiHint hint;
    // Sent while the song still has its contents, so the views can let go of them before
    // DeleteContents runs.
    doc->Notify(nullptr, kHintSongCleared, &hint);
    doc->GetSequence().DeleteContents(*doc);
    MidiLinkSendTimer(kTimerReset, 0);
    return 1;
}

int MidiLinkEndUpdate(ScoreHeader* header, ScoreContext* context)
{
    CMidDoc* doc = findOrCreate(header, context);
    if (doc == nullptr)
        return 0;
    const CBusyScope busy(*doc);
    CMidiSequence& sequence = doc->GetSequence();
    // Built before the hint below, so that views handling it find the measures of the new song.
    sequence.BuildMeasureTable(*doc, doc->GetMeasureTable());
    const CMidiHint hint;
    doc->Notify(nullptr, kHintTracksRebuilt, &hint);
    if (!doc->m_bNoConsole) {
        doc->NotifyMidiControls(0, playback::kControlStopped, 0);
        doc->NotifyMidiControls(0, kControlTracks, 0);
    }
    // Works on the table BuildMeasureTable has filled and takes its rows from the song's measure
    // events. The timing update comes after it, when the measures are settled.
    sequence.BuildMeasuresFromVoiceEvents(*doc, doc->GetMeasureTable());
    sequence.UpdateTimingAt(*doc, 0, 0, 0, 0);
    doc->SetModifiedFlag(false);
    return 1;
}

// ---- The current MIDI document ----------------------------------------------------------

int MidiLinkPauseCurrent()
{
    CMidDoc* doc = GetCurrentMidiDoc();
    if (doc == nullptr || !isRunning(*doc))
        return 0;
    // Goes straight to the player: unlike MidiLinkPlayPauseAt, this neither clears the
    // paused-by-edit flag nor remaps ports.
    doc->GetPlayer().Pause();
    return 1;
}

int MidiLinkResumeCurrent()
{
    CMidDoc* doc = GetCurrentMidiDoc();
    if (doc == nullptr || !doc->IsActive() || !doc->GetPlayer().IsPaused())
        return 0;
    doc->GetPlayer().Resume();
    return 1;
}

int MidiLinkIsCurrentActive()
{
    const CMidDoc* doc = GetCurrentMidiDoc();
    return doc != nullptr && doc->IsActive() ? 1 : 0;
}

void MidiLinkShowConsole()
{
    CMidDoc* doc = GetCurrentMidiDoc();
    if (doc == nullptr)
        return;
    // Stored as well as shown, because MidiLinkToggleConsole flips this flag and must hide the
    // console on its next call.
    doc->m_bConsoleVisible = true;
    doc->ShowMidiControls(kMidiConsole, true, true, false);
}

int MidiLinkStartNote(int channel, int note, int velocity)
{
    const CMidDoc* doc = GetCurrentMidiDoc();
    if (doc == nullptr)
        return 0;
    const int port = lowestOutputPort(*doc);
    // Without a timer library nothing is sent, but the note is still recorded and the result is
    // still 1.
    if (platform::CTimerLibrary* library = platform::GetTimerLibrary())
        library->StartNote(port, channel, note, velocity);
    g_PreviewNote = PreviewNote{true, port, channel, note};
    return 1;
}

int MidiLinkStopNote(int channel, int note)
{
    const CMidDoc* doc = GetCurrentMidiDoc();
    // Only a matching channel and note clear the record, so stopping another note leaves the
    // preview for StopPreviewNote to end.
    if (g_PreviewNote.bSounding && g_PreviewNote.nChannel == channel && g_PreviewNote.nNote == note)
        g_PreviewNote = PreviewNote{};
    platform::CTimerLibrary* library = platform::GetTimerLibrary();
    if (library == nullptr)
        return 0;
    return library->StopNote(doc != nullptr ? lowestOutputPort(*doc) : 0, channel, note);
}

void StopPreviewNote(int waitTicks)
{
    if (!g_PreviewNote.bSounding)
        return;
    // The record is emptied before the stop is requested, so a second call during the wait finds
    // nothing sounding and does not ask again.
    const PreviewNote note = std::exchange(g_PreviewNote, PreviewNote{});
    // The division turns tenths of a millisecond into milliseconds: 4000 ticks become 400.
    MidiLinkFrames().StopNoteLater(note.nPort, note.nChannel, note.nNote, waitTicks / 10);
}

// ---- Play state ----------------------------------------------------------------------------

void ResetTimingState(CMidDoc& doc)
{
    doc.m_nPlayRangeStart = INT_MAX;
    doc.m_nPlayRangeEnd = INT_MAX;
    doc.m_nPlayPosition = INT_MAX;
}

void RederivePlayData(CMidDoc& doc)
{
    // The measures are fitted first, because the rows are then rewritten in that same table.
    doc.FitMeasuresToSongLength();
    doc.GetSequence().BuildMeasuresFromVoiceEvents(doc, doc.GetMeasureTable());
}

// ---- The timer library -----------------------------------------------------------------------

int InitTimerDll()
{
    return platform::LoadTimerDll(true);
}

void CloseTimerDll()
{
    platform::UnloadTimerDll();
}
