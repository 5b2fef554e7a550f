#pragma once
// Swing: beamed eighth pairs of a lane play 3:1.

#include "midi/conversion/measure_buffer.h"

#include <cstdint>

// Swings the pairs of each lane (after GroupBeams): two stems of one beam
// group without tuplets, both plain eighths or a dotted eighth and a plain
// sixteenth; the first takes three quarters of the pair, the second and its
// column start move by the difference. Two lanes that ask different shifts
// of one column leave it alone. A rest breaks a pair; a swung pair's second
// stem starts no pair.
void ApplySwing(MeasureBuffer& buffer, const std::uint8_t* stream);
