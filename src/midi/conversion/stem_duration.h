#pragma once
// How long a collected stem lasts, in units of 1/210 tick: its note value,
// dots and tuplets, or the measures a measure-length stem fills.

#include "midi/conversion/measure_buffer.h"

#include <cstdint>

// The duration of the stem in `slot` of `column`, whose records lie in the
// stave stream `stream`; the column's time signature gives the length of a
// measure. A whole rest lasts one measure when the denominator is at least
// the numerator, a breve rest two when it is at least twice the numerator;
// such rests get kSlotMeasureRest. A tuplet whose ratio holds a zero is
// ignored: it would divide by zero or make its notes last nothing.
std::int32_t StemDuration(ChordColumn& column, const std::uint8_t* stream, int slot);

// A grace chord's stems last a quarter of their written value, at least one
// unit.
constexpr std::int32_t GraceDuration(std::int32_t units)
{
    return units / 4 > 0 ? units / 4 : 1;
}
