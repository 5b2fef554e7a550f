/*
 * Lengthens the first stem of each swinging pair and delays the second by the same amount. The
 * lanes are walked twice with the same pair search: the first walk only notes the shift each first
 * column is asked for, and the second changes durations and column starts where the lanes agreed.
 * The beam group ids, note values and durations of the slots must be set beforehand.
 */
#include "midi/conversion/swing.h"

#include "midi/conversion/stem_codes.h"
#include "store/records/record_view.h"

#include <array>

namespace
{

constexpr int kEighth = 5;
constexpr int kSixteenth = 6;

bool swingsWith(const std::uint8_t* stream, const StemSlot& first, const StemSlot& second)
{
    // Group id 0 means no beam group, so two stems that both have it are no pair.
    if (first.tupletCount != 0 || second.tupletCount != 0 || first.groupId == 0 ||
        first.groupId != second.groupId)
        return false;
    const StemRecord& a = StemView(stream + first.stemOffset);
    const StemRecord& b = StemView(stream + second.stemOffset);
    const int dotsA = a.m_bDots & kStemDotsMask;
    const int dotsB = b.m_bDots & kStemDotsMask;
    if (dotsB != 0)
        return false;
    return (first.noteValue == kEighth && dotsA == 0 && second.noteValue == kEighth) ||
           (first.noteValue == kEighth && dotsA == 1 && second.noteValue == kSixteenth);
}

// Calls `pair(first column, first slot, second column, second slot, shift)`
// for each swinging pair of each lane.
template <class Pair> void forEachPair(MeasureBuffer& buffer, const std::uint8_t* stream, Pair pair)
{
    for (int lane = 0; lane < kColumnStems; ++lane) {
        int previous = -1;
        for (int c = 0; c < buffer.header.timedColumns; ++c) {
            ChordColumn& column = buffer.columns[static_cast<std::size_t>(c)];
            StemSlot& slot = column.stems[static_cast<std::size_t>(lane)];
            // Grace columns and columns where this lane is empty are passed over without breaking
            // the pair, so its two stems need not stand in neighbouring columns.
            if (column.grace != 0 || slot.stemOffset == 0)
                continue;
            if ((slot.flags & kSlotRest) != 0) {
                previous = -1;
                continue;
            }
            if (previous >= 0) {
                StemSlot& first = buffer.columns[static_cast<std::size_t>(previous)]
                                      .stems[static_cast<std::size_t>(lane)];
                if (swingsWith(stream, first, slot)) {
                    const std::int32_t a = TimeOfUnits(first.duration);
                    const std::int32_t b = TimeOfUnits(slot.duration);
                    // Times of 48 and 48 give 96 * 3 / 4 - 48 = 24; a dotted pair of 72 and 24
                    // already stands at 3:1 and gives 0.
                    pair(previous, first, c, slot, (a + b) * 3 / 4 - a);
                    previous = -1;
                    continue;
                }
            }
            // A stem that completes no pair becomes the candidate for the next one.
            previous = c;
        }
    }
}

} // namespace

void ApplySwing(MeasureBuffer& buffer, const std::uint8_t* stream)
{
    std::array<std::int32_t, kMeasureColumns> shifts{};
    std::array<bool, kMeasureColumns> asked{};
    std::array<bool, kMeasureColumns> cancelled{};
    forEachPair(buffer, stream, [&](int c, StemSlot&, int, StemSlot&, std::int32_t shift) {
        const auto at = static_cast<std::size_t>(c);
        // A shift of 0 counts as a request too, so a dotted pair in one lane cancels the plain
        // pair that starts in the same column of another.
        if (asked[at] && shifts[at] != shift)
            cancelled[at] = true;
        asked[at] = true;
        shifts[at] = shift;
    });
    std::array<bool, kMeasureColumns> moved{};
    forEachPair(buffer, stream,
                [&](int c, StemSlot& first, int second, StemSlot& slot, std::int32_t shift) {
                    const auto at = static_cast<std::size_t>(c);
                    if (cancelled[at] || shifts[at] != shift || shift == 0)
                        return;
                    first.duration += shift;
                    slot.duration -= shift;
                    // Several lanes may have a pair ending in this column, but its start may move
                    // only once.
                    if (!moved[static_cast<std::size_t>(second)]) {
                        buffer.columns[static_cast<std::size_t>(second)].start += shift;
                        moved[static_cast<std::size_t>(second)] = true;
                    }
                });
}
