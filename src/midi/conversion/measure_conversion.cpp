#include "midi/conversion/measure_conversion.h"

#include "editops/staff_positions.h"
#include "midi/conversion/beam_records.h"
#include "midi/conversion/conversion_state.h"
#include "midi/conversion/grace_placement.h"
#include "midi/conversion/linked_positions.h"
#include "midi/conversion/measure_collection.h"
#include "midi/conversion/measure_emission.h"
#include "midi/conversion/measure_timing.h"
#include "midi/conversion/midi_bridge.h"
#include "midi/conversion/midi_link_table.h"
#include "midi/conversion/midi_measure_content.h"
#include "midi/conversion/midi_voice_events.h"
#include "midi/conversion/playback_options.h"
#include "midi/conversion/score_to_midi.h"
#include "midi/conversion/stem_repair.h"
#include "midi/conversion/voice_settings.h"
#include "midi/playback/ct_buffer.h"
#include "store/object_stream.h"
#include "store/records/record_view.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/score_header.h"
#include "store/stave_block.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>

namespace
{

constexpr int kMaxAttempts = 6;             // a first attempt and at most 5 repeats
constexpr std::int32_t kTempoReach = 10;    // tempo points reach 10 measure lengths
constexpr std::int32_t kMinTempoSpan = 384; // ticks: the shortest measure a point measures by

std::unique_ptr<MeasureBuffer> newBuffer()
{
    return std::unique_ptr<MeasureBuffer>(new (std::nothrow) MeasureBuffer());
}

// Whether the cursor's stave is linked by glissandos to other systems.
bool crossesSystems(ScoreContext* context, int cursor)
{
    if (GetCursorLevel(context, cursor) < SL_STAVE)
        return false;
    const ScorePos position =
        MakeScorePos(GetScorePartIndex(context, cursor), GetPageIndex(context, cursor),
                     GetSystemIndex(context, cursor), GetStaveIndex(context, cursor));
    ScorePos previous = 0;
    ScorePos next = 0;
    GlissandoNeighbours(context, cursor, position, previous, next);
    return previous != static_cast<ScorePos>(-1) || next != static_cast<ScorePos>(-1);
}

// Moves `cursor` to the record of the measure event `handle` of the staff;
// its record offset, -1 when the event or its position is gone.
std::int32_t moveToEvent(ScoreHeader* header, ScoreContext* context, int cursor, int scorePart,
                         int staffId, std::uint16_t handle)
{
    std::uint8_t key[4] = {};
    int offset = 0;
    if (MidiLinkGetVoiceEventKey(header, context, scorePart, staffId, handle, key, &offset) == 0)
        return -1;
    if (MoveCursorTo(context, cursor, key[0], key[1], key[2], staffId, offset, true) == nullptr)
        return -1;
    return offset;
}

// The next measure collected and timed into `neighbour` through the spare
// cursor, so that this measure can play its leading grace notes.
bool borrowNextGraces(ScoreHeader* header, ScoreContext* context, const MeasureHeader& head,
                      int spare, MeasureBuffer& neighbour)
{
    const std::uint16_t next =
        MidiLinkFindRunEnd(header, context, head.scorePart, head.staffId, head.closingEvent);
    const std::int32_t offset =
        next != 0 ? moveToEvent(header, context, spare, head.scorePart, head.staffId, next) : -1;
    if (offset < 0)
        return false;
    std::uint8_t* stream = GetObjectStream(context, spare);
    std::int32_t at = offset;
    if (stream == nullptr || CollectMeasure(context, spare, stream, neighbour, at) == 0)
        return false;
    TimeMeasure(neighbour, stream);
    return LeadingGraceColumns(neighbour) > 0;
}

// Converts the measure whose measure event is `handle` on behalf of this
// one: the next measure for a tie (`previous` given), the previous one for
// borrowed graces (`next` given, the measure ending at the event's record).
void convertNeighbour(ConversionState& state, ScoreHeader* header, ScoreContext* context,
                      int cursor, const MeasureHeader& head, std::uint16_t handle, bool before,
                      const MeasureBuffer& buffer)
{
    CursorMark place{};
    SaveCursor(context, cursor, place);
    const std::int32_t offset =
        moveToEvent(header, context, cursor, head.scorePart, head.staffId, handle);
    if (offset > 0 || (offset == 0 && !before))
        RefreshMidiMeasure(state, context, cursor, before ? -offset : offset,
                           before ? &buffer : nullptr, before ? nullptr : &buffer);
    RestoreCursor(context, cursor, place);
}

// Step 12: the previous measure plays this one's leading grace notes.
void convertGraceLender(ConversionState& state, ScoreHeader* header, ScoreContext* context,
                        int cursor, const MeasureBuffer& buffer)
{
    const MeasureHeader& head = buffer.header;
    const bool noLength = head.measureStart == head.measureEnd;
    if (GetGraceNoteTimingOption() == 0 || head.measureStart <= 0 ||
        !(head.leadingGraces != 0 || head.lendsGraces || (head.appendedGraces != 0 && noLength)))
        return;
    const std::uint16_t start =
        MidiLinkFindRunStart(header, context, head.scorePart, head.staffId, head.openingEvent);
    if (start == 0)
        return;
    const int lent =
        MidiLinkGetMeasureFlag(header, context, head.scorePart, head.staffId, head.openingEvent, 0);
    MidiLinkSetMeasureFlag(header, context, head.scorePart, head.staffId, head.openingEvent, true,
                           false);
    convertNeighbour(state, header, context, SpareCursor(cursor), head, start, true, buffer);
    MidiLinkSetMeasureFlag(header, context, head.scorePart, head.staffId, head.openingEvent,
                           lent != 0, false);
}

// The measure number of a measure-opening record; 0 when it has none.
int barNumberOf(const std::uint8_t* record)
{
    return HasTag(record, "barl") ? std::abs(BarlineView(record).m_nMeasure) : 0;
}

// The collection, timing and emission attempts; 0 when the measure could
// not be collected or a neighbour buffer not allocated.
int convertAttempts(ConversionState& state, ScoreHeader* header, ScoreContext* context, int cursor,
                    std::int32_t offset, const MeasureBuffer* next, MeasureBuffer& buffer)
{
    std::unique_ptr<MeasureBuffer> neighbour;
    const int spare = SpareCursor(cursor);
    CursorMark spareMark{};
    int result = 1;
    for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
        std::uint8_t* stream = GetObjectStream(context, cursor);
        std::int32_t at = offset;
        if (stream == nullptr || CollectMeasure(context, cursor, stream, buffer, at) == 0) {
            result = 0;
            break;
        }
        const MeasureBuffer* lender = next;
        // A caller's next measure was collected before this measure's beam
        // records changed; from the second attempt on it is collected again.
        const bool borrow =
            GetGraceNoteTimingOption() != 0 &&
            (next != nullptr ? attempt > 0
                             : buffer.header.borrowsGraces && buffer.header.columnCount > 0);
        if (borrow) {
            if (neighbour == nullptr) {
                SaveCursor(context, spare, spareMark);
                neighbour = newBuffer();
                if (neighbour == nullptr) {
                    result = 0;
                    break;
                }
            }
            lender = borrowNextGraces(header, context, buffer.header, spare, *neighbour)
                         ? neighbour.get()
                         : nullptr;
            stream = GetObjectStream(context, cursor);
        }
        TimeMeasure(buffer, stream);
        EmitMeasure(state, context, cursor, stream, buffer, lender);
        // Beam records inserted or deleted moved the stave's later records:
        // the measure is collected and emitted again over the new stream.
        buffer.header.retry = ReconcileBeamRecords(
            context, cursor, buffer, lender == neighbour.get() ? neighbour.get() : nullptr,
            state.repairCount);
        if (!buffer.header.retry)
            break;
    }
    // The recognition's repair: emission marked the stems whose beam counts
    // it changed, here and in a neighbour it converted.
    if (result != 0 && GetVoiceRepairMode() && state.repairCount > 0) {
        RepairStems(context, cursor, state.repairCount);
        if (neighbour != nullptr)
            RepairStems(context, spare, state.repairCount);
    }
    if (neighbour != nullptr)
        RestoreCursor(context, spare, spareMark);
    return result;
}

} // namespace

int SpareCursor(int cursor)
{
    return cursor < kCursorCount - 1 ? cursor + 1 : kCursorCount - 2;
}

int RefreshMidiMeasure(ConversionState& state, ScoreContext* context, int cursor,
                       std::int32_t offset, const MeasureBuffer* next,
                       const MeasureBuffer* previous)
{
    if (GetSyncOffMode())
        return 0;
    ScoreHeader* header = FindHeaderOfVersion(context);
    if (MidiLinkIsUpToDate(header, context) == 0) {
        MidiLinkEnsureUpToDate(header, context);
        return 1;
    }
    bool startedWalk = false;
    if (!state.walkInProgress) {
        // A stave linked by glissandos to other systems is converted whole
        // with its partners; any other measure converts alone.
        if (crossesSystems(context, cursor) &&
            RefreshMidiLinkedRange(
                state, context, cursor,
                MakeScorePos(GetScorePartIndex(context, cursor), GetPageIndex(context, cursor),
                             GetSystemIndex(context, cursor), GetStaveIndex(context, cursor)),
                kLinkedAll) != 0)
            return 1;
        state.walkInProgress = true;
        state.ClearGlissandos();
        startedWalk = true;
    }
    const bool endUpdate = state.endUpdatePending;
    const int recording = MidiLinkSetEditRecording(header, context, 0);
    std::unique_ptr<MeasureBuffer> buffer = newBuffer();
    if (buffer == nullptr) {
        MidiLinkSetEditRecording(header, context, recording);
        if (startedWalk)
            state.walkInProgress = false;
        return 0;
    }
    state.repairCount = 0;
    CursorMark place{};
    SaveCursor(context, cursor, place);
    if (state.pushMeasureSettings)
        SyncStaffVoiceChannels(context, cursor, 1);

    const int result = convertAttempts(state, header, context, cursor, offset, next, *buffer);
    state.endUpdatePending = false;
    MidiLinkSetEditRecording(header, context, recording);
    const MeasureHeader& head = buffer->header;
    if (result != 0 && next == nullptr && previous == nullptr) {
        if (head.convertNext) {
            const std::uint16_t following = MidiLinkFindRunEndBefore(
                header, context, head.scorePart, head.staffId, head.closingEvent);
            if (following != 0)
                convertNeighbour(state, header, context, cursor, head, following, false, *buffer);
        }
        convertGraceLender(state, header, context, cursor, *buffer);
    }
    RestoreCursor(context, cursor, place);
    if (state.pushMeasureSettings)
        SyncStaffVoiceChannels(context, cursor, 0);
    if (result != 0)
        ApplyTempoController(context, *buffer);
    state.endUpdatePending = endUpdate;
    if (endUpdate)
        MidiLinkEndUpdate(header, context);
    if (startedWalk)
        state.walkInProgress = false;
    return result;
}

void ApplyTempoController(ScoreContext* context, const MeasureBuffer& buffer)
{
    if (GrCtIsEnabled(context) == 0)
        return;
    const MeasureHeader& head = buffer.header;
    const std::uint8_t* stream = GetObjectStream(context, head.cursor);
    if (stream == nullptr)
        return;
    int last = barNumberOf(stream + head.closingOffset);
    int first = barNumberOf(stream + head.openingOffset);
    if (first == 0 && last == 0)
        return;
    if (first == 0)
        first = last - 1;
    if (head.opensStave) {
        // A measure that ends in the first quarter of the staff is only the
        // room before a system's first barline.
        const StaveHeader* stave = GetStaveHeader(context, head.cursor);
        if (stave != nullptr && GetObjectX(stream + head.closingOffset) - stave->m_rcStaff.left <
                                    (stave->m_rcStaff.right - stave->m_rcStaff.left) / 4)
            return;
    }
    ScoreHeader* header = FindHeaderOfVersion(context);
    ScoreCursor* cursor = GetScoreCursor(context, head.cursor);
    GrCtRebuildStave(context, cursor != nullptr ? cursor->m_pStave : nullptr, head.staffEntry[1],
                     head.cursor, first, last, 0);
    const std::uint8_t* opening = stream + head.openingOffset;
    const std::int32_t ticks = HasTag(opening, "barl") ? BarlineView(opening).m_nMeasureTicks : 0;
    const std::int32_t reach = kTempoReach * std::max(ticks, kMinTempoSpan);
    // Points of user and marking kinds, derived ones only of the staff's
    // own part (byte 1 of its staff entry).
    const int part = head.staffEntry[1];
    int index = -1;
    std::uint32_t dX = 0;
    int value = 0;
    int atStart = 0;
    while (GrCtNextTempoPoint(context, part, first, last, &index, &dX, &value, &atStart) != 0)
        if (static_cast<std::int32_t>(dX) < reach)
            MidiLinkSetTempo(header, context, head.scorePart != 0, head.staffId, 0,
                             head.openingEvent, head.closingEvent, value,
                             static_cast<std::int32_t>(dX), 0);
}
