/*
 * Works out a stem's length in three steps: a base length in ticks from the note value or the time
 * signature, then the dots, then the tuplet ratios. The slot supplies the offsets that lead to the
 * records in the stave stream. The sum stays in 64 bits until the final narrowing, and a rest that
 * fills measures also leaves its flag on the slot.
 */
#include "midi/conversion/stem_duration.h"

#include "midi/conversion/stem_codes.h"
#include "store/records/chord_records.h"
#include "store/records/record_view.h"
#include "store/records/span_records.h"

namespace
{

std::int64_t measureTicks(const ChordColumn& column)
{
    // With denominator 4 the exponent is 2, so a beat is 1536 >> 4 = 96 ticks and a 3/4 measure
    // 288.
    return (kLongNoteTicks >> (column.log2Denominator + 2)) * column.numerator;
}

// The tuplet's actual and normal numbers.
struct Ratio {
    int actual;
    int normal;
};

Ratio ratioOf(const std::uint8_t* record, const TupletReference& reference)
{
    // The reference's kind decides which record layout its offset leads to; both hold a ratio.
    if ((reference.kind & kTupletRefStart) != 0) {
        const TupletRecord& start = TupletView(record);
        return {start.m_abRatio[0], start.m_abRatio[1]};
    }
    const TupletPartRecord& part = TupletPartView(record);
    return {part.m_abRatio[0], part.m_abRatio[1]};
}

} // namespace

std::int32_t StemDuration(ChordColumn& column, const std::uint8_t* stream, int slot)
{
    StemSlot& stemSlot = column.stems[static_cast<std::size_t>(slot)];
    const std::uint8_t* stemBytes = stream + stemSlot.stemOffset;
    const StemRecord& stem = StemView(stemBytes);
    const int value = stem.m_bValue & kStemValueMask;
    const bool rest = stem.m_bShape < kStemFirstHeadShape;
    std::int64_t ticks = kLongNoteTicks >> value;
    if ((stem.m_bValue & kStemMeasureCountBit) != 0) {
        ticks = measureTicks(column) * (stem.m_bValue & kStemMeasureCountMask);
    } else if (rest && value == kWholeNoteValue && column.log2Denominator < 31 &&
               (1 << column.log2Denominator) >= column.numerator) {
        // In 3/4, 4 >= 3 holds and the rest lasts 288 ticks; in 3/2 it keeps its written 384.
        ticks = measureTicks(column);
        stemSlot.flags |= kSlotMeasureRest;
    } else if (rest && value == kBreveNoteValue && column.log2Denominator < 31 &&
               (1 << column.log2Denominator) >= 2 * column.numerator) {
        ticks = 2 * measureTicks(column);
        stemSlot.flags |= kSlotMeasureRest;
    }
    const int dots = stem.m_bDots & kStemDotsMask;
    std::int64_t units = 0;
    // Scaling before the shift keeps fractions of a tick: a dotted 96 gives 20160 + 10080 units.
    for (int i = 0; i <= dots; ++i)
        units += (ticks * kUnitsPerTick) >> i;
    for (int n = 0; n < stemSlot.tupletCount && n < kStemTupletRefs; ++n) {
        const TupletReference& reference = stemSlot.tuplets[static_cast<std::size_t>(n)];
        const Ratio ratio = ratioOf(stemBytes + reference.offset, reference);
        if (ratio.actual == 0 || ratio.normal == 0)
            continue;
        // Nested tuplets multiply up one by one, each rounded to the nearest unit: 10080 units at
        // 3:2 become 6720.
        units = (units * ratio.normal + ratio.actual / 2) / ratio.actual;
    }
    return static_cast<std::int32_t>(units);
}
