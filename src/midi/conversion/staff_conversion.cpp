/*
 * Converts one stave in two passes over its record stream. The old events of the system are
 * removed first, which also yields the neighbouring events that give the starting state and tick.
 * The first pass inserts a measure event for each measure-opening record and writes its handle
 * into that record; the second reads the handles back, stores the running staff state on the
 * events and converts measure by measure. The walk flag in the conversion state keeps nested calls
 * from starting the linked-staves walk again.
 */
#include "midi/conversion/staff_conversion.h"

#include "editops/staff_positions.h"
#include "midi/conversion/conversion_state.h"
#include "midi/conversion/linked_positions.h"
#include "midi/conversion/measure_collection.h"
#include "midi/conversion/measure_conversion.h"
#include "midi/conversion/midi_bridge.h"
#include "midi/conversion/midi_link_table.h"
#include "midi/conversion/midi_voice_events.h"
#include "midi/conversion/playback_options.h"
#include "midi/conversion/score_to_midi.h"
#include "midi/conversion/staff_beams.h"
#include "midi/conversion/staff_state.h"
#include "store/midi_link.h"
#include "store/object_stream.h"
#include "store/records/record_view.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/score_header.h"

#include <array>
#include <cstring>
#include <vector>

namespace
{

// Where the staff starts: the state and tick of the measure event before the
// system in its voice track, else the score part's time signature and tick
// there, else tick 0 and the initial state.
struct StaffStart {
    StaffState state;
    std::int32_t tick = 0;
};

StaffStart staffStart(ScoreHeader* header, ScoreContext* context, int scorePart, int staffId,
                      const SystemEventRange& range)
{
    StaffStart start;
    MeasureAttributes attributes;
    // A handle of 0 means there is no previous event. Negative event times are raised to 0 in both
    // branches.
    if (range.wVoicePrevious != 0 &&
        MidiLinkGetMeasureAttributes(header, context, scorePart, staffId, range.wVoicePrevious,
                                     attributes) != 0) {
        start.state = StaffStateOf(attributes);
        start.tick = std::max(
            0, MidiLinkGetEventTime(header, context, scorePart, staffId, range.wVoicePrevious));
    } else if (range.wPartPrevious != 0 &&
               MidiLinkGetMeasureAttributes(header, context, scorePart, kPartTrackStaff,
                                            range.wPartPrevious, attributes) != 0) {
        // The part track supplies only the time signature here, so clef, key and the open lines
        // keep their initial values.
        start.state.numerator = static_cast<std::uint8_t>(attributes.nNumerator);
        start.state.log2Denominator = static_cast<std::uint8_t>(attributes.nDenominatorPower);
        start.tick = std::max(0, MidiLinkGetEventTime(header, context, scorePart, kPartTrackStaff,
                                                      range.wPartPrevious));
    }
    return start;
}

} // namespace

bool OpensMeasure(const std::uint8_t* record)
{
    return HasTag(record, "barl") || HasTag(record, "sbeg") || HasTag(record, "send");
}

std::uint16_t& MeasureEventOf(std::uint8_t* record)
{
    // The reference points into the stream itself, so assigning to it stores the handle in the
    // record. Barlines are read through the same stave-edge layout.
    return RecordView<StaveEdgeRecord>(record).m_wMidiHandle;
}

VoiceEventRequest MeasureEventRequest(const std::uint8_t* record, int scorePart, int page,
                                      int system, int stave, int staffId, std::int32_t offset,
                                      std::int32_t tick)
{
    VoiceEventRequest request;
    request.m_nScorePart = scorePart;
    request.m_nPage = page;
    request.m_nSystem = system;
    request.m_nStave = stave;
    request.m_nStaffId = staffId;
    request.m_nRecordOffset = offset;
    request.m_nTime = tick;
    // Stave edges carry no repeat data and leave these request fields at their defaults. For a
    // barline, the repeat byte is split in halves: 0x21 gives low 1 and high 2.
    if (HasTag(record, "barl")) {
        const BarlineRecord& barline = BarlineView(record);
        request.m_bRepeatStart = BarlineStartsRepeat(barline.m_bKind);
        request.m_bRepeatEnd = BarlineEndsRepeat(barline.m_bKind);
        request.m_bSecondRepeat = barline.m_bRepeatValue;
        request.m_bRepeatLow = barline.m_bRepeats & 0x0F;
        request.m_bRepeatHigh = static_cast<std::uint8_t>(barline.m_bRepeats >> 4);
    }
    return request;
}

bool BarlineStartsRepeat(int code)
{
    return code == 134 || code == 136 || code == 138 || code == 139 || code == 140 || code == 143 ||
           code == 145;
}

bool BarlineEndsRepeat(int code)
{
    // Codes 138, 139, 140 and 145 are in both lists: such a barline ends one repeat and starts the
    // next.
    return code == 135 || code == 137 || code == 138 || code == 139 || code == 140 || code == 144 ||
           code == 145;
}

int RefreshMidiFrom(ConversionState& state, ScoreContext* context, int cursor, int staff,
                    int system, int page, int scorePart, bool byId)
{
    if (GetSyncOffMode())
        return 0;
    ScoreHeader* header = FindHeaderOfVersion(context);
    if (MidiLinkIsUpToDate(header, context) == 0) {
        MidiLinkEnsureUpToDate(header, context);
        return 1;
    }
    if (MoveCursorTo(context, cursor, scorePart, page, system, staff, 0, byId) == nullptr)
        return 1;
    // `staff` may be an id, so the index is read back from the cursor and used from here on.
    const int stave = GetStaveIndex(context, cursor);
    // Joining can change the stream, so it comes before any record pointer or offset is taken.
    const bool beamsJoined = JoinBeamsAcrossBarlines(context, cursor);
    if (beamsJoined)
        RelayoutContinuedChords(context, cursor);

    bool startedWalk = false;
    // Only the outermost call tries the linked staves. A nonzero result finishes the call; on 0
    // this stave is converted alone, after the cursor is put back by index, hence `byId` false.
    if (!state.walkInProgress) {
        if (RefreshMidiLinkedRange(state, context, cursor,
                                   MakeScorePos(scorePart, page, system, stave), kLinkedAll) != 0)
            return 1;
        MoveCursorTo(context, cursor, scorePart, page, system, stave, 0, false);
        state.walkInProgress = true;
        state.ClearGlissandos();
        startedWalk = true;
    }
    // The previous recording setting is kept so that it can be restored once the events and the
    // bar map are rebuilt.
    const int recording = MidiLinkSetEditRecording(header, context, 0);
    const int staffId = GetCurrentStaffId(context, cursor);

    SystemEventRange range;
    // This fills `range` with the events around the removed ones, so it has to run before the
    // start state and the insert tick are worked out.
    MidiLinkRemoveSystemEvents(header, context, staffId, system, page, scorePart, range,
                               stave == 0);
    StaffStart start = staffStart(header, context, scorePart, staffId, range);
    std::int32_t insertTick =
        MidiLinkGetEventTime(header, context, scorePart, staffId, range.wVoiceNext);
    // A negative time means the following event gives no tick. The later of the two known ticks is
    // then used: with `range.nTick` 960 and a start tick of 1920, events go in at 1920.
    if (insertTick < 0)
        insertTick = std::max(range.nTick, start.tick);

    // First pass: a measure event for every measure-opening record.
    std::uint8_t* stream = GetObjectStream(context, cursor);
    std::uint16_t first = 0;
    int inserted = 0;
    // All events go in at the same tick, in stream order. Every record thus has its handle before
    // the first measure is converted.
    for (std::int32_t at = 0; RecordSizeOf(stream + at) != 0; at += RecordSizeOf(stream + at)) {
        std::uint8_t* record = stream + at;
        if (!OpensMeasure(record))
            continue;
        const std::uint16_t handle = MidiLinkInsertVoiceEvent(
            header, context,
            MeasureEventRequest(record, scorePart, page, system, stave, staffId, at, insertTick));
        MeasureEventOf(record) = handle;
        if (first == 0)
            first = handle;
        ++inserted;
        if (HasTag(record, "send"))
            break;
    }
    // The events were inserted at the tick of what follows the system; the first one is now moved
    // to where the stave starts.
    if (first != 0)
        MidiLinkMoveVoiceEvent(header, context, start.tick, scorePart, staffId, first, stave == 0);

    // Second pass: the state on every measure event, every measure converted.
    StaffState running = start.state;
    std::array<std::uint8_t, 8> staffEntry{};
    // Copied once before the loop, so every measure event of the stave gets the same value, taken
    // from the first four bytes of the entry.
    CopyStaffEntry(context, cursor, staffEntry.data(), static_cast<int>(staffEntry.size()));
    std::uint16_t current = first;
    // `inserted` counts down the measure events still to be handled, so the loop does nothing for
    // a stave without any.
    for (std::int32_t at = 0; inserted > 0;) {
        stream = GetObjectStream(context, cursor);
        if (stream == nullptr || RecordSizeOf(stream + at) == 0)
            break;
        std::uint8_t* record = stream + at;
        // The state is stepped before the measure check, so an event gets what was read up to its
        // own record. A clef between two barlines is stored on the second one's event, not the
        // first's.
        StepStaffState(running, record);
        // The mark belongs to the measure already open, whose event is still in `current`.
        if (HasTag(record, "repe") && SmallMarkView(record).m_bValue == kRepeatLastMeasure)
            MidiLinkSetRepeatInstructions(header, context, scorePart, staffId, current,
                                          kRepeatLastMeasureFlag, 0);
        if (OpensMeasure(record)) {
            current = MeasureEventOf(record);
            MidiLinkSetMeasureAttributes(header, context, scorePart, staffId, current,
                                         StaffStateAttributes(running));
            std::int32_t entry = 0;
            std::memcpy(&entry, staffEntry.data(), sizeof(entry));
            MidiLinkSetMeasureValue(header, context, scorePart, staffId, current, &entry);
            const bool last = HasTag(record, "send");
            // Attributes and value are on the event before its measure is converted.
            RefreshMidiMeasure(state, context, cursor, at, nullptr, nullptr);
            --inserted;
            if (last)
                break;
        }
        // Fetched again because converting a measure can change the stream; the step to the next
        // record needs the size as it is now.
        stream = GetObjectStream(context, cursor);
        at += RecordSizeOf(stream + at);
    }

    // Runs while edit recording is still off.
    MidiLinkRebuildBarMap(header, context);
    MidiLinkSetEditRecording(header, context, recording);
    if (state.endUpdatePending)
        MidiLinkEndUpdate(header, context);
    // A nested call leaves the flag set for the outer walk that owns it.
    if (startedWalk)
        state.walkInProgress = false;
    // The conversion wrote the stems' beam counts again.
    if (beamsJoined)
        RelayoutContinuedChords(context, cursor);
    return 1;
}
