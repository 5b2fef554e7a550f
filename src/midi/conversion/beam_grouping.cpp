/*
 * Turns the beam bits stored in the stems into groups of slots, and turns neighbouring flag counts
 * back into stem bytes. GroupBeams walks each lane in column order and leaves in the slots a group
 * id, a position and the flag counts of both neighbours. SetStemBeamCounts takes such counts for
 * one stem and rewrites its two beam nibbles, handing a changed stem to MarkStemForRepair, which
 * acts only in voice-repair mode.
 */
#include "midi/conversion/beam_grouping.h"

#include "midi/conversion/conversion_state.h"
#include "midi/conversion/playback_options.h"
#include "midi/conversion/stem_codes.h"
#include "store/records/record_view.h"

#include <algorithm>

namespace
{

constexpr std::uint8_t kBeamsRight = 0x0F; // stem byte 20 low nibble
constexpr std::uint8_t kBeamsLeft = 0xF0;  // stem byte 20 high nibble
constexpr std::uint8_t kAcrossNext = 0x0F; // stem byte 31: the beam goes on over the barline
constexpr int kFirstFlaggedValue = 5;      // an eighth: the first value with a flag
constexpr std::uint8_t kStemFlags = 0x0F;  // stem byte 18 low nibble: flagged, beamed, down, up

void groupLane(MeasureBuffer& buffer, const std::uint8_t* stream, int lane, bool graces,
               const std::function<int()>& newId)
{
    StemSlot* head = nullptr;
    StemSlot* previous = nullptr;
    for (int c = 0; c < buffer.header.timedColumns; ++c) {
        ChordColumn& column = buffer.columns[static_cast<std::size_t>(c)];
        StemSlot& slot = column.stems[static_cast<std::size_t>(lane)];
        // Columns of the other pass are stepped over without ending the group, so a grace column
        // between two beamed notes does not split their beam.
        if ((column.grace != 0) != graces || slot.stemOffset == 0)
            continue;
        const StemRecord& stem = StemView(stream + slot.stemOffset);
        // Cleared before the rest test, so a rest keeps no group data from an earlier run, while
        // head and previous outlast it and the beam can span the rest.
        slot.flags &= ~(kSlotBeamStarts | kSlotBeamContinues);
        slot.groupId = 0;
        slot.groupPosition = slot.groupCount = slot.groupFlags = 0;
        slot.previousFlags = slot.nextFlags = 0;
        if ((slot.flags & kSlotRest) != 0)
            continue;
        if ((stem.m_bShape & kStemBeamed) != 0) {
            if ((stem.m_bBeams & kBeamsRight) != 0)
                slot.flags |= kSlotBeamStarts;
            if ((stem.m_bBeams & kBeamsLeft) != 0)
                slot.flags |= kSlotBeamContinues;
        }
        if ((slot.flags & kSlotBeamContinues) != 0) {
            if (head != nullptr) {
                slot.groupId = head->groupId;
                // The head's count doubles as the running position: in a group of three the
                // members get 1, 2 and 3, and only the head ends with groupCount 3.
                slot.groupPosition = ++head->groupCount;
                head->groupFlags = std::max(head->groupFlags, slot.flagCount);
            }
            if (previous != nullptr) {
                slot.previousFlags = previous->flagCount;
                previous->nextFlags = slot.flagCount;
            }
            // Set even without a head, so in a lane that opens with continuing stems they still
            // learn their neighbours' flag counts while their id stays 0.
            previous = &slot;
        } else if ((slot.flags & kSlotBeamStarts) != 0) {
            // A head that already carries a "beam" keeps its id, so that a
            // conversion leaves a score's beam records as they were.
            slot.groupId = (slot.flags & kSlotHasBeam) != 0 && slot.beamId != 0 ? slot.beamId
                                                                                : newId();
            slot.groupPosition = 1;
            slot.groupCount = 1;
            slot.groupFlags = slot.flagCount;
            head = previous = &slot;
        } else {
            head = previous = nullptr;
        }
    }
}

} // namespace

void GroupBeams(MeasureBuffer& buffer, const std::uint8_t* stream,
                const std::function<int()>& newId)
{
    for (int lane = 0; lane < kColumnStems; ++lane) {
        groupLane(buffer, stream, lane, false, newId);
        groupLane(buffer, stream, lane, true, newId);
    }
}

bool SetStemBeamCounts(StemRecord& stem, int own, int next, int previous, std::uint8_t voice,
                       int& repairCount)
{
    const int storedRight = stem.m_bBeams & kBeamsRight;
    const int storedLeft = (stem.m_bBeams & kBeamsLeft) >> 4;
    int left = 0;
    int right = 0;
    if ((stem.m_bShape & kStemBeamed) != 0) {
        // Equal neighbours keep the side the stored byte favoured. With own 2, next 1 and previous
        // 2 the left side gets 2 and the right min(2, 1) = 1, giving byte 0x21.
        if (next < previous || (next == previous && storedRight < storedLeft)) {
            left = own;
            right = std::min(own, next);
        } else {
            right = own;
            left = std::min(own, previous);
        }
        if ((stem.m_bBeamAcrossBarline & kAcrossNext) != 0)
            right += left;
    }
    // A right count above 15 would spill into the left nibble, and a left one would lose its high
    // bits in the cast.
    left = std::min(left, 15);
    right = std::min(right, 15);
    const auto beams = static_cast<std::uint8_t>(left << 4 | right);
    const bool changed = beams != stem.m_bBeams;
    stem.m_bBeams = beams;
    if (changed)
        MarkStemForRepair(stem, repairCount);
    // Any stem flag counts, a direction alone too: recognition hands a
    // flagged stem over with its direction only, and it takes its flag here.
    if (beams == 0 && (stem.m_bValue & kStemValueMask) >= kFirstFlaggedValue &&
        (stem.m_bShape & kStemFlags) != 0)
        stem.m_bShape = static_cast<std::uint8_t>((stem.m_bShape & ~kStemBeamed) | kStemFlagged);
    stem.m_bVoice = voice;
    return changed;
}

void MarkStemForRepair(StemRecord& stem, int& repairCount)
{
    if (!GetVoiceRepairMode() || (stem.m_Header.m_bFlags & kStemRepairMark) != 0)
        return;
    stem.m_Header.m_bFlags |= kStemRepairMark;
    ++repairCount;
}
