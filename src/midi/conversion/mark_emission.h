#pragma once
// The marks of a column that act on every voice of the staff: the volume a
// dynamics mark sets and the sustain pedal's presses and releases.

#include "midi/conversion/note_emission.h"

#include <cstdint>

// A "dyns" of kind 3..15 at `mark`: a volume event (controller 7) with the
// mark's volume for each of the four voices at `tick` (from the measure
// start); other kinds emit nothing. The events inserted.
int EmitDynamicsMark(const StemEmission& emission, std::int32_t mark, std::int32_t tick);

// A pedal record at `mark`: a "pedl" of kind 0 releases, of kind 1 releases
// and presses again; a "pedd" (a line's start) releases and presses; a
// "ped^" releases, and presses again unless it is its line's last part. For
// each of the four voices, at `tick`; the release comes first. The events
// inserted.
int EmitPedalMark(const StemEmission& emission, std::int32_t mark, std::int32_t tick);
