#pragma once
// The timing of a collected measure: every chord column's stems sorted into
// voice lanes (slot n of every column is lane n, one voice through the
// measure), the start of every column, the end of every lane after it, and
// the measure word the MIDI side applies. Times are in units of 1/210 tick
// from the measure start.

#include "midi/conversion/measure_buffer.h"

#include <cstdint>

// Bits of the measure word above its length.
inline constexpr std::uint32_t kMeasureRepeatsPrevious = 1u << 31; // takes the previous length
inline constexpr std::uint32_t kMeasureLastsSignature = 1u << 30;  // lasts its time signature
inline constexpr std::uint32_t kMeasureMultiRest = 1u << 29;       // a multi-measure rest
inline constexpr std::uint32_t kMeasureLengthMask = (1u << 29) - 1;

// The lanes a score part allows: its descriptor's voice count (low seven
// bits) when its flag byte has bit 3 and the count is 1..4; otherwise 4.
// The measure driver reads the descriptor and stores the result in the
// header's `allowedVoices` before timing.
int AllowedVoices(std::uint8_t descriptorFlags, std::uint8_t voiceCount);

// The start of column `index` (with `computeStart`) and the end of each of
// its lanes with its next end, last end, ending and free counts (with
// `computeLaneEnds`); with `skipGraces` grace columns are neither the
// previous column nor lane ends.
void ComputeColumnTimes(int index, MeasureBuffer& buffer, bool computeStart, bool computeLaneEnds,
                        bool skipGraces);

// Sorts the stems of every non-grace column into lanes and times it, places
// grace notes on the beat when that timing is chosen, and computes the
// measure word. `stream` is the stave stream the buffer was collected from.
// Returns 1: a stem that fits no lane goes into the last allowed lane (or
// its lowest candidate) and raises the voice-overflow flag.
int TimeMeasure(MeasureBuffer& buffer, const std::uint8_t* stream);

// The end of lane `lane` after column `index`: the latest stem of the lane
// at or before it; a measure-filling rest that does not start at 0 ends at
// 0, and so does a lane without a stem.
std::int32_t LaneEnd(const MeasureBuffer& buffer, int index, int lane, bool skipGraces);
