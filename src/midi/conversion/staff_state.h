#pragma once
// The staff state a record changes as a staff is walked in stream order:
// clef, key and time signature, the cresc./dim. word, open slurs, hairpin
// voices and octave lines. The measure collection and the staff conversion
// both carry it from record to record, so that the state stored on every
// measure event is the one the measure starts with.

#include "midi/conversion/measure_buffer.h"

#include <cstdint>

// Applies the record at `record` to `state`; records that do not change the
// state leave it alone.
void StepStaffState(StaffState& state, const std::uint8_t* record);
