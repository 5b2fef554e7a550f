/*
 * Brings the MIDI events of one staff back in line with its records over a range of measures. Both
 * ends of the range are first resolved to the records that open their measures and to the event
 * handles stored there, and the link is cleared between those handles. Two walks from the same
 * start follow: the first stores new event handles in the records, and the second reads them back
 * while it carries the staff state along and converts measure after measure. Edit recording and
 * view updates are off during the work, and the recording mode found at entry is put back on each
 * way out.
 */
#include "midi/conversion/symbol_refresh.h"

#include "editops/measure_numbers.h"
#include "editops/staff_positions.h"
#include "midi/conversion/conversion_state.h"
#include "midi/conversion/measure_collection.h"
#include "midi/conversion/measure_conversion.h"
#include "midi/conversion/midi_bridge.h"
#include "midi/conversion/midi_link_table.h"
#include "midi/conversion/midi_measure_content.h"
#include "midi/conversion/midi_measure_fit.h"
#include "midi/conversion/midi_voice_events.h"
#include "midi/conversion/playback_options.h"
#include "midi/conversion/staff_conversion.h"
#include "midi/conversion/staff_state.h"
#include "store/midi_link.h"
#include "store/object_stream.h"
#include "store/records/record_view.h"
#include "store/score_cursor.h"
#include "store/score_header.h"

#include <array>
#include <cstdlib>
#include <cstring>

namespace
{

constexpr std::uint16_t kChainEnd = 0xFFFF; // the end of a staff's measure chain
std::uint8_t* moveTo(ScoreContext* context, int cursor, const SymbolPosition& at, bool byId)
{
    return MoveCursorTo(context, cursor, at.scorePart, at.page, at.system, at.staff, 0, byId);
}

// The offset of the record opening the measure that holds `offset` in the
// cursor's stave (strictly before it with `before`).
int measureStartOf(ScoreContext* context, int cursor, int offset, bool before)
{
    ScoreCursor* c = GetScoreCursor(context, cursor);
    if (c == nullptr || c->m_pStave == nullptr)
        return -1;
    int at = before ? offset - 1 : offset;
    FindMeasureStart(c->m_pStave, at);
    return at;
}

bool samePlace(const SymbolPosition& a, const SymbolPosition& b)
{
    return a.staff == b.staff && a.offset == b.offset && a.system == b.system && a.page == b.page &&
           a.scorePart == b.scorePart;
}

// True only on the end's own page and system, from the end record onward. With `toChainEnd` it is
// never true, and the walks run until no object is left.
bool reached(const StaffWalkPos& pos, const SymbolPosition& end, std::int32_t endRecord,
             bool toChainEnd)
{
    return !toChainEnd && pos.m_nPage == end.page && pos.m_nSystem == end.system &&
           pos.m_nOffset >= endRecord;
}

} // namespace

int RefreshMidiForSymbol(ConversionState& state, ScoreContext* context, int cursor,
                         const SymbolPosition& start, const SymbolPosition& end, bool byId)
{
    if (GetSyncOffMode() || end.scorePart != start.scorePart)
        return 0;
    ScoreHeader* header = FindHeaderOfVersion(context);
    // A link that is out of date is handed to the general update instead, and the range is not
    // treated on its own.
    if (MidiLinkIsUpToDate(header, context) == 0) {
        MidiLinkEnsureUpToDate(header, context);
        return 1;
    }
    // The returned mode has to be put back on every exit from here on, so the early ones go
    // through `fail`.
    const int recording = MidiLinkSetEditRecording(header, context, 0);
    const auto fail = [&] {
        MidiLinkSetEditRecording(header, context, recording);
        return 0;
    };
    if (moveTo(context, cursor, start, byId) == nullptr)
        return fail();
    const int staffId = GetCurrentStaffId(context, cursor);
    const int scorePart = start.scorePart;

    // The measure the range starts with.
    std::int32_t startRecord = 0;
    std::uint8_t* stream = GetObjectStream(context, cursor);
    // A range that starts on an opening record begins there. When start and end are the same
    // place, the search goes strictly before it, so the preceding measure is refreshed as well.
    // Testing the sign first keeps a negative offset from being read in the stream.
    if (start.offset >= 0 && OpensMeasure(stream + start.offset) && !samePlace(start, end))
        startRecord = start.offset;
    else
        startRecord = measureStartOf(context, cursor, std::abs(start.offset), true);
    if (startRecord < 0)
        return fail();
    // Handle and position are taken now, because finding the end moves the same cursor away.
    const std::uint16_t startHandle = MeasureEventOf(stream + startRecord);
    const StaffWalkPos startPos{startRecord, GetStaveIndex(context, cursor), start.system,
                                start.page, scorePart};

    // The measure it ends with.
    const bool toChainEnd = end.offset < 0;
    std::uint16_t endHandle = kChainEnd;
    std::int32_t endRecord = 0;
    if (!toChainEnd) {
        if (moveTo(context, cursor, end, byId) == nullptr)
            return fail();
        // Unlike the start, the end may be the record at the offset itself.
        endRecord = measureStartOf(context, cursor, end.offset, false);
        if (endRecord < 0)
            return fail();
        endHandle = MeasureEventOf(GetObjectStream(context, cursor) + endRecord);
    }
    // Asked for before the range is cleared. All events the first walk inserts get this one time:
    // the end measure's, or the start measure's, not below 0, when the end has none.
    std::int32_t insertTick = MidiLinkGetEventTime(header, context, scorePart, staffId, endHandle);
    if (insertTick < 0)
        insertTick =
            std::max(0, MidiLinkGetEventTime(header, context, scorePart, staffId, startHandle));

    // Lives until the function returns, so it is destroyed after the recording mode and the view
    // updates have been set again.
    CEndUpdateScope endUpdate(state, header, context);
    MidiLinkEnableViewUpdates(header, context, 0);
    MidiLinkClearMeasure(header, context, scorePart, staffId, startHandle, endHandle, true);

    // First walk: new measure events for the measure starts after the first.
    StaffWalkPos pos = startPos;
    // Finding the end may have left the cursor there, so it goes back to match `pos`.
    moveTo(context, cursor, start, byId);
    while (std::uint8_t* record =
               NextObjectInStaff(context, cursor, scorePart, staffId, pos, true)) {
        const bool atEnd = reached(pos, end, endRecord, toChainEnd);
        // The end measure keeps its event unless it has none yet (a
        // barline just put there).
        if (atEnd && (pos.m_nOffset > endRecord || endHandle != 0))
            break;
        if (!OpensMeasure(record))
            continue;
        // The handle is kept in the record itself, where the second walk picks it up as `current`.
        MeasureEventOf(record) = MidiLinkInsertVoiceEvent(
            header, context,
            MeasureEventRequest(record, scorePart, pos.m_nPage, pos.m_nSystem, pos.m_nStave,
                                staffId, pos.m_nOffset, insertTick));
        // Only an end measure without an event gets here; it has one now, and the records after it
        // keep theirs.
        if (atEnd)
            break;
    }

    // Second walk: the state on every measure event, every measure converted.
    MeasureAttributes attributes;
    // Keeps its default state when the start measure's attributes cannot be had.
    StaffState running;
    if (MidiLinkGetMeasureAttributes(header, context, scorePart, staffId, startHandle,
                                     attributes) != 0)
        running = StaffStateOf(attributes);
    // Gathers the flags of repeat marks between opening records. They are written to the current
    // event as they grow, then to the event of the next opening record, and start again from zero.
    std::uint32_t repeats = 0;
    std::uint16_t current = startHandle;
    pos = startPos;
    moveTo(context, cursor, start, byId);
    // This walk includes the opening record of the start measure, which the first one left out, so
    // it is taken straight from the stream.
    std::uint8_t* record = GetObjectStream(context, cursor) + startRecord;
    for (bool last = false; record != nullptr && !last;
         record = NextObjectInStaff(context, cursor, scorePart, staffId, pos, true)) {
        // Set before the record is handled, so the end measure is still converted and the loop
        // stops after it.
        last = reached(pos, end, endRecord, toChainEnd);
        // Steps over every record, not just the opening ones, so that the attributes written below
        // include all changes up to and including this record.
        StepStaffState(running, record);
        if (HasTag(record, "repe")) {
            const int kind = SmallMarkView(record).m_bValue;
            if (kind == kRepeatLastMeasure)
                MidiLinkSetRepeatInstructions(header, context, scorePart, staffId, current,
                                              kRepeatLastMeasureFlag, 0);
            repeats |= RepeatInstructionFlags(kind);
            MidiLinkSetRepeatInstructions(header, context, scorePart, staffId, current,
                                          static_cast<int>(repeats), 0);
        }
        if (!OpensMeasure(record))
            continue;
        current = MeasureEventOf(record);
        MeasureAttributes measure = StaffStateAttributes(running);
        MidiLinkSetMeasureAttributes(header, context, scorePart, staffId, current, measure);
        std::array<std::uint8_t, 8> staffEntry{};
        CopyStaffEntry(context, cursor, staffEntry.data(), static_cast<int>(staffEntry.size()));
        std::int32_t entry = 0;
        // Only the first four of the eight bytes go to the link; copying them avoids a misaligned
        // read.
        std::memcpy(&entry, staffEntry.data(), sizeof(entry));
        MidiLinkSetMeasureValue(header, context, scorePart, staffId, current, &entry);
        MidiLinkSetRepeatInstructions(header, context, scorePart, staffId, current,
                                      static_cast<int>(repeats), 0);
        repeats = 0;
        // A measure that fails does not end the walk; the ones after it are still converted.
        if (RefreshMidiMeasure(state, context, cursor, pos.m_nOffset, nullptr, nullptr) == 0) {
            // A measure that cannot be converted is fitted empty.
            MidiLinkFitMeasure(header, context, scorePart, staffId, current, 0, 0, false);
        }
    }

    // Comes after the last measure is fitted and before view updates are turned on again.
    MidiLinkRebuildBarMap(header, context);
    MidiLinkSetEditRecording(header, context, recording);
    MidiLinkEnableViewUpdates(header, context, 1);
    return 1;
}
