/*
 * Gives the columns of a collected measure their start times and derives the measure's length and
 * flags from them. TimeMeasure goes through the columns from left to right, passing over grace
 * notes: it settles a column's lanes against the previous one, then ComputeColumnTimes takes the
 * start from the previous column's lane ends and works out the column's own. That chain makes the
 * order binding, since a column cannot be timed before its predecessor. Grace placement, the
 * content length and the special cases of a lone rest follow.
 */
#include "midi/conversion/measure_timing.h"

#include "midi/conversion/grace_placement.h"
#include "midi/conversion/playback_options.h"
#include "midi/conversion/stem_codes.h"
#include "midi/conversion/stem_lanes.h"
#include "store/records/record_view.h"

#include <algorithm>

namespace
{

constexpr std::uint8_t kVoiceCountFlag = 0x08; // descriptor flag byte bit 3
constexpr std::uint8_t kVoiceCountMask = 0x7F;

bool counts(const ChordColumn& column, bool skipGraces)
{
    return !skipGraces || column.grace == 0;
}

// The column before `index` that timing looks at; -1 when none.
int previousColumn(const MeasureBuffer& buffer, int index, bool skipGraces)
{
    for (int c = index - 1; c >= 0; --c)
        if (counts(buffer.columns[static_cast<std::size_t>(c)], skipGraces))
            return c;
    return -1;
}

} // namespace

// The count's top bit is ignored: 0x83 with the flag set allows 3 voices. A count of 0 or above
// the limit, or a clear flag, allows the full number.
int AllowedVoices(std::uint8_t descriptorFlags, std::uint8_t voiceCount)
{
    const int count = voiceCount & kVoiceCountMask;
    if ((descriptorFlags & kVoiceCountFlag) != 0 && count >= 1 && count <= kConversionVoices)
        return count;
    return kConversionVoices;
}

// Walks back from the column to the nearest stem in the lane and returns where it ends, which may
// be before the column's start if the lane has been silent since. A lane without any stem so far
// ends at 0.
std::int32_t LaneEnd(const MeasureBuffer& buffer, int index, int lane, bool skipGraces)
{
    for (int c = index; c >= 0; --c) {
        const ChordColumn& column = buffer.columns[static_cast<std::size_t>(c)];
        if (!counts(column, skipGraces))
            continue;
        const StemSlot& slot = column.stems[static_cast<std::size_t>(lane)];
        if (slot.stemOffset == 0)
            continue;
        // A measure rest counts only from the start of the measure. Found later, it ends its lane
        // at 0, so it neither lengthens the measure nor delays the next column.
        if ((slot.flags & kSlotMeasureRest) != 0 && column.start != 0)
            return 0;
        return column.start + TimeOfUnits(slot.duration);
    }
    return 0;
}

// The start relies on the laneEnd values of the previous counted column, and the lane ends on this
// column's start, so both must be in place when only one part is computed.
void ComputeColumnTimes(int index, MeasureBuffer& buffer, bool computeStart, bool computeLaneEnds,
                        bool skipGraces)
{
    ChordColumn& column = buffer.columns[static_cast<std::size_t>(index)];
    if (computeStart) {
        const int previous = previousColumn(buffer, index, skipGraces);
        if (previous < 0) {
            column.start = 0;
        } else {
            const ChordColumn& p = buffer.columns[static_cast<std::size_t>(previous)];
            const std::int32_t e = p.start;
            std::int32_t own = 0;
            std::int32_t other = -1;
            // Lanes in which this column has a stem must have finished, so their latest end wins;
            // if that is not past the previous start, the earliest end after it among the other
            // lanes does. With a previous start of 0 and lanes 0 and 1 ending at 256 and 512, a
            // stem in lane 1 starts at 512, and one in the unused lane 2 at 256.
            for (int lane = 0; lane < kColumnStems; ++lane) {
                const std::int32_t end = p.stems[static_cast<std::size_t>(lane)].laneEnd;
                if (column.stems[static_cast<std::size_t>(lane)].stemOffset != 0)
                    own = std::max(own, end);
                else if (end > e && (other < 0 || end < other))
                    other = end;
            }
            column.start = own > e ? own : other >= 0 ? other : e;
        }
    }
    if (!computeLaneEnds)
        return;
    column.nextEnd = 0;
    column.lastEnd = 0;
    column.endingCount = 0;
    column.freeCount = 0;
    // -1 stands for no lane sounding beyond the column's start; nextEnd then becomes 0.
    std::int32_t next = -1;
    // Timed columns hold no stem in a lane above those in use: such a lane
    // ends at 0 without a walk back.
    const int used =
        skipGraces ? std::max(buffer.header.laneCount, column.stemCount) : kColumnStems;
    for (int lane = 0; lane < kColumnStems; ++lane) {
        const std::int32_t end = lane < used ? LaneEnd(buffer, index, lane, skipGraces) : 0;
        column.stems[static_cast<std::size_t>(lane)].laneEnd = end;
        column.lastEnd = std::max(column.lastEnd, end);
        if (end > column.start && (next < 0 || end < next))
            next = end;
    }
    column.nextEnd = next < 0 ? 0 : next;
    // Only lanes in use are counted, or untouched ones would pass as free. With a start of 256 and
    // three lanes ending at 512, 512 and 256, nextEnd is 512, endingCount 2 and freeCount 1.
    const int lanes = std::max(buffer.header.laneCount, column.stemCount);
    for (int lane = 0; lane < lanes; ++lane) {
        const std::int32_t end = column.stems[static_cast<std::size_t>(lane)].laneEnd;
        if (next >= 0 && end == next)
            ++column.endingCount;
        if (end <= column.start)
            ++column.freeCount;
    }
}

int TimeMeasure(MeasureBuffer& buffer, const std::uint8_t* stream)
{
    MeasureHeader& head = buffer.header;
    head.laneCount = 0;
    head.timedColumns = 0;
    int previous = -1;
    for (int c = 0; c < head.columnCount; ++c) {
        ChordColumn& column = buffer.columns[static_cast<std::size_t>(c)];
        if (column.grace != 0)
            continue;
        // Lanes come before times because the start depends on which lanes the column's stems
        // occupy.
        if (previous < 0)
            KeepFirstColumnLanes(buffer, c);
        else
            AlignColumnLanes(buffer, stream, c, previous);
        ComputeColumnTimes(c, buffer, true, true, true);
        previous = c;
        // One past the last column that is no grace: note, grace, note, grace gives 3, so graces
        // in between are inside the range and trailing ones outside.
        head.timedColumns = c + 1;
    }
    if (GetGraceNoteTimingOption() == 0)
        PlaceGraceNotesOnBeat(buffer, stream);

    // The last timed column's lastEnd covers every lane, so a long note begun earlier still
    // counts. Assigning the word drops its old flags; an empty measure keeps just the repeat flag.
    if (head.timedColumns > 0) {
        head.contentLength =
            buffer.columns[static_cast<std::size_t>(head.timedColumns - 1)].lastEnd;
        head.measureWord = static_cast<std::uint32_t>(head.contentLength);
    } else {
        head.contentLength = 0;
        head.measureWord &= kMeasureRepeatsPrevious;
    }
    if (GetLockToTimeSigOption() != 0 && head.measureWord != 0)
        head.measureWord |= kMeasureLastsSignature;

    // A measure of one rest: a multi-measure rest keeps its time signature
    // without being held to it; a whole rest lasts the measure.
    StemSlot* only = nullptr;
    // `only` ends up at the last stem found, so it may be used only when the count is 1.
    int stems = 0;
    for (int c = 0; c < head.timedColumns; ++c)
        for (StemSlot& slot : buffer.columns[static_cast<std::size_t>(c)].stems)
            if (slot.stemOffset != 0) {
                only = &slot;
                ++stems;
            }
    if (stems == 1 && (only->flags & kSlotRest) != 0) {
        const StemRecord& rest = StemView(stream + only->stemOffset);
        if ((rest.m_bValue & kStemMeasureCountBit) != 0) {
            head.multiMeasureRest = true;
            // Clears the signature flag even where the lock option has just set it.
            head.measureWord = (head.measureWord & ~kMeasureLastsSignature) | kMeasureMultiRest;
        } else if (only->noteValue == kWholeNoteValue) {
            head.wholeRestMeasure = true;
            only->duration = static_cast<std::int32_t>(static_cast<std::uint32_t>(only->duration) |
                                                       kMeasureLastsSignature);
            head.measureWord |= kMeasureLastsSignature;
        }
    }
    return 1;
}
