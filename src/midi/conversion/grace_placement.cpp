/*
 * Gives grace columns their lanes, start times and durations in a measure buffer, in one of two
 * styles: on the beat, where the main chord starts later, or before it, where the preceding stem
 * ends earlier. Both walk the runs of graces from the measure's end, settle a run's lanes first
 * and then share out its time. In the second style, graces opening the next measure are copied to
 * the end of this one, and those opening this measure are normally left to the previous one.
 */
#include "midi/conversion/grace_placement.h"

#include "midi/conversion/measure_timing.h"
#include "midi/conversion/midi_voice_events.h"
#include "store/records/record_view.h"
#include "store/score_header.h"

#include <algorithm>
#include <cstdlib>

namespace
{

// Keeps the shifts below the width of a 32-bit value, however small the room is.
constexpr int kMostHalvings = 30;

int firstUsedSlot(const ChordColumn& column)
{
    for (int s = 0; s < kColumnStems; ++s)
        if (column.stems[static_cast<std::size_t>(s)].stemOffset != 0)
            return s;
    return -1;
}

// The staff position of the stem's extreme note: the lowest for a stem up,
// the highest for a stem down; -1 for a rest.
int extremeNote(const std::uint8_t* stream, const StemSlot& slot)
{
    int lowest = -1;
    int highest = -1;
    std::int32_t at = slot.stemOffset + RecordSizeOf(stream + slot.stemOffset);
    for (; RecordSizeOf(stream + at) != 0; at += RecordSizeOf(stream + at)) {
        if (HasTag(stream + at, "stem") || HasTag(stream + at, "vrte") ||
            HasTag(stream + at, "grcn") || HasTag(stream + at, "barl") ||
            HasTag(stream + at, "send"))
            break;
        if (!HasTag(stream + at, "not~"))
            continue;
        const int position = NoteView(stream + at).m_bPosition;
        lowest = lowest < 0 ? position : std::min(lowest, position);
        highest = std::max(highest, position);
    }
    return (slot.flags & kSlotStemDown) != 0 ? highest : lowest;
}

void moveSlot(ChordColumn& column, int from, int to)
{
    if (from == to)
        return;
    // A swap, so a stem already in the target lane moves to the old one and is not lost.
    std::swap(column.stems[static_cast<std::size_t>(from)],
              column.stems[static_cast<std::size_t>(to)]);
    // The count is the last used lane plus one, not the number of stems: a lone stem in lane 2
    // gives 3.
    column.stemCount = 0;
    for (int s = 0; s < kColumnStems; ++s)
        if (column.stems[static_cast<std::size_t>(s)].stemOffset != 0)
            column.stemCount = s + 1;
}

// The lane of each grace of the run [first, last] before `main` (-1: none):
// explicit voices keep theirs, the grace next to the main chord takes the
// lane whose note is nearest its own, the others follow it. Returns the
// lane of the run's first grace.
int giveGraceLanes(MeasureBuffer& buffer, const std::uint8_t* stream, int first, int last, int main)
{
    int lane = -1;
    // Backwards, so that the grace nearest the main chord picks the lane the earlier ones follow.
    for (int g = last; g >= first; --g) {
        ChordColumn& grace = buffer.columns[static_cast<std::size_t>(g)];
        // Numbers the graces by distance to the main column: columns 4 to 6 get 3, 2 and 1.
        grace.grace = last - g + 1;
        const int slot = firstUsedSlot(grace);
        if (slot < 0)
            continue;
        const StemSlot& stem = grace.stems[static_cast<std::size_t>(slot)];
        if ((stem.flags & kSlotExplicitVoice) != 0) {
            // Graces before this one follow its lane too, even if a later grace had settled on
            // another.
            lane = slot;
            continue;
        }
        if (lane < 0) {
            lane = 0;
            if (main >= 0) {
                const ChordColumn& chord = buffer.columns[static_cast<std::size_t>(main)];
                const int own = extremeNote(stream, stem);
                int best = -1;
                for (int l = 0; l < kColumnStems; ++l) {
                    const StemSlot& target = chord.stems[static_cast<std::size_t>(l)];
                    if (target.stemOffset == 0)
                        continue;
                    const int distance = std::abs(extremeNote(stream, target) - own);
                    // Strictly nearer, so the lower lane wins a tie. For a grace at 130 and chord
                    // notes at 124 in lane 0 and 133 in lane 1, the distances 6 and 3 choose lane
                    // 1.
                    if (best < 0 || distance < best) {
                        best = distance;
                        lane = l;
                    }
                }
            }
        }
        moveSlot(grace, slot, lane);
    }
    const int slot = firstUsedSlot(buffer.columns[static_cast<std::size_t>(first)]);
    return slot < 0 ? 0 : slot;
}

std::int32_t graceTotal(const MeasureBuffer& buffer, int first, int last)
{
    std::int32_t total = 0;
    for (int g = first; g <= last; ++g) {
        const ChordColumn& grace = buffer.columns[static_cast<std::size_t>(g)];
        const int slot = firstUsedSlot(grace);
        if (slot >= 0)
            total += TimeOfUnits(grace.stems[static_cast<std::size_t>(slot)].duration);
    }
    return total;
}

// The graces one after the other from `at`, each halved `halvings` times.
void sequenceGraces(MeasureBuffer& buffer, int first, int last, std::int32_t at, int halvings)
{
    for (int g = first; g <= last; ++g) {
        ChordColumn& grace = buffer.columns[static_cast<std::size_t>(g)];
        grace.start = at;
        const int slot = firstUsedSlot(grace);
        if (slot < 0)
            continue;
        StemSlot& stem = grace.stems[static_cast<std::size_t>(slot)];
        // The shift drops the remainder, so a time of 105 halved once is 52; the floor of 1 keeps
        // a grace from vanishing.
        stem.duration = std::max<std::int32_t>(TimeOfUnits(stem.duration) >> halvings, 1);
        stem.laneEnd = at + stem.duration;
        grace.nextEnd = grace.lastEnd = stem.laneEnd;
        at += stem.duration;
    }
}

// A run before the main column `main`, on the beat.
void placeOnBeat(MeasureBuffer& buffer, int first, int last, int main)
{
    ChordColumn& chord = buffer.columns[static_cast<std::size_t>(main)];
    const std::int32_t total = graceTotal(buffer, first, last);
    const GraceShare share = ShareGraceTime(total, chord.nextEnd - chord.start);
    // The graces take over the chord's own start, so it is saved before the chord moves.
    const std::int32_t beat = chord.start;
    chord.start += share.borrowed;
    // Each main stem gives up the time lent to the graces; one shorter than that drops to 0.
    for (StemSlot& stem : chord.stems)
        if (stem.stemOffset != 0)
            stem.duration = std::max<std::int32_t>(TimeOfUnits(stem.duration) - share.borrowed, 0);
    sequenceGraces(buffer, first, last, beat, share.halvings);
}

// A run with no main column after it follows the measure's last column.
void placeAtEnd(MeasureBuffer& buffer, int first, int last)
{
    // This has to come first, since the run begins at the start time read from its first column;
    // the graces are not halved here.
    ComputeColumnTimes(first, buffer, true, false, false);
    sequenceGraces(buffer, first, last, buffer.columns[static_cast<std::size_t>(first)].start, 0);
    if (buffer.header.timedColumns > 0)
        buffer.header.timedColumns = buffer.header.columnCount;
}

// Calls `run` for each run of grace columns, from the last to the first,
// with its first and last column and the main column after it (-1: none).
template <class Run> void forEachRun(const MeasureBuffer& buffer, Run run)
{
    // With columns grace, grace, main, grace the calls are (3, 3, -1) and then (0, 1, 2).
    for (int c = buffer.header.columnCount - 1; c >= 0;) {
        if (buffer.columns[static_cast<std::size_t>(c)].grace == 0) {
            --c;
            continue;
        }
        const int last = c;
        while (c >= 0 && buffer.columns[static_cast<std::size_t>(c)].grace != 0)
            --c;
        const int first = c + 1;
        run(first, last, last + 1 < buffer.header.columnCount ? last + 1 : -1);
    }
}

// The latest earlier non-grace stem of the lane ends by `at` at the latest.
void endLaneBy(MeasureBuffer& buffer, int before, int lane, std::int32_t at)
{
    for (int c = before - 1; c >= 0; --c) {
        ChordColumn& column = buffer.columns[static_cast<std::size_t>(c)];
        StemSlot& stem = column.stems[static_cast<std::size_t>(lane)];
        if (column.grace != 0 || stem.stemOffset == 0)
            continue;
        const std::int32_t end = column.start + TimeOfUnits(stem.duration);
        // A stem at 0 lasting 480, with graces from 420, is cut to 420; one that starts after that
        // point gets 0.
        if (end > at) {
            stem.duration = std::max<std::int32_t>(at - column.start, 0);
            stem.laneEnd = column.start + stem.duration;
        }
        return;
    }
}

void placeBeforeBeat(MeasureBuffer& buffer, int first, int last, std::int32_t beat)
{
    const int lane = firstUsedSlot(buffer.columns[static_cast<std::size_t>(first)]);
    const std::int32_t from =
        first > 0 ? buffer.columns[static_cast<std::size_t>(first - 1)].start : 0;
    // The room runs from the column before the run to the beat: with that column at 0, the beat at
    // 480 and graces totalling 60, the run starts at 420.
    const GraceShare share = ShareGraceTime(graceTotal(buffer, first, last), beat - from);
    const std::int32_t at = beat - share.borrowed;
    sequenceGraces(buffer, first, last, at, share.halvings);
    if (lane >= 0)
        endLaneBy(buffer, first, lane, at);
}

} // namespace

GraceShare ShareGraceTime(std::int32_t total, std::int32_t room)
{
    if (room <= 0 || total <= 0)
        return {};
    int halvings = 0;
    // Halves until the graces need no more than half the room: 360 against a room of 480 is halved
    // once and borrows 180. The doubling is done in 64 bits so that it cannot overflow.
    while (halvings < kMostHalvings && (2 * static_cast<std::int64_t>(total) >> halvings) > room)
        ++halvings;
    return {halvings, total >> halvings};
}

int LeadingGraceColumns(const MeasureBuffer& buffer)
{
    int count = 0;
    while (count < buffer.header.columnCount &&
           buffer.columns[static_cast<std::size_t>(count)].grace != 0)
        ++count;
    return count;
}

void PlaceGraceNotesOnBeat(MeasureBuffer& buffer, const std::uint8_t* stream)
{
    forEachRun(buffer, [&](int first, int last, int main) {
        giveGraceLanes(buffer, stream, first, last, main);
        if (main >= 0)
            placeOnBeat(buffer, first, last, main);
        else
            placeAtEnd(buffer, first, last);
    });
}

void PlaceGraceNotesBeforeBeat(MeasureBuffer& buffer, const std::uint8_t* stream,
                               std::int32_t fittedEnd, const MeasureBuffer* next,
                               ScoreContext* context)
{
    MeasureHeader& head = buffer.header;
    const int own = head.columnCount;
    if (next != nullptr) {
        // The lent columns must fit in what is left of the buffer; graces beyond that are not
        // copied.
        const int lent = std::min(LeadingGraceColumns(*next), kMeasureColumns - own);
        for (int g = 0; g < lent; ++g)
            buffer.columns[static_cast<std::size_t>(own + g)] =
                next->columns[static_cast<std::size_t>(g)];
        // Raised before the walk, so that the copies join any graces ending this measure in one
        // run.
        head.columnCount = own + lent;
        head.appendedGraces = lent;
    }
    head.leadingGraces = 0;
    forEachRun(buffer, [&](int first, int last, int main) {
        giveGraceLanes(buffer, stream, first, last, main);
        // When the measure has no columns of its own, the run at column 0 came from the next
        // measure and is not leading.
        const bool onlyAppended = own == 0 && first == 0 && head.appendedGraces > 0;
        if (first == 0 && !onlyAppended) {
            // The measure at time 0 has none before it to play its graces, so they go on the beat
            // instead.
            if (head.measureStart == 0 && main >= 0) {
                placeOnBeat(buffer, first, last, main);
            } else {
                head.leadingGraces = last - first + 1; // played by the previous measure
            }
            return;
        }
        // Without columns or a fitted end there is no time to place the run in, so it is only
        // counted.
        if (onlyAppended && fittedEnd == 0) {
            head.leadingGraces = last - first + 1;
            return;
        }
        const std::int32_t beat =
            main >= 0 ? buffer.columns[static_cast<std::size_t>(main)].start : fittedEnd;
        placeBeforeBeat(buffer, first, last, beat);
    });
    head.timedColumns = head.columnCount;

    ScoreHeader* header = context != nullptr ? FindHeaderOfVersion(context) : nullptr;
    if (header == nullptr)
        return;
    // The flags are passed on when false as well: leading graces go with the opening event, lent
    // ones with the closing event.
    MidiLinkSetMeasureFlag(header, context, head.scorePart, head.staffId, head.openingEvent,
                           head.leadingGraces > 0, false);
    MidiLinkSetMeasureFlag(header, context, head.scorePart, head.staffId, head.closingEvent,
                           head.appendedGraces > 0, true);
}
