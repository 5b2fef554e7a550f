#pragma once
// The marks of a column: the volume a dynamics mark sets and the sustain
// pedal's presses and releases, which act on every voice of the staff; the
// hairpins of each voice and the "cresc." and "dim." words, which change the
// velocities of the notes they cover.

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

// The level (percent of the velocity, as the hairpin dialog shows it) at
// the start or the end of the hairpin whose record is at `offset` ("dyna",
// "dyn-", "cres" or "cre^"): the record's own percentage byte when nonzero;
// else a crescendo runs from 50 to 105 and a diminuendo from 105 to 50.
int HairpinLevel(const std::uint8_t* stream, std::int32_t offset);

// The hairpin ends of voice `voice` met before a column (or, for the marks
// after the last chord, at the measure end) at `tick`: the end first, then
// the start. A start whose end lies in a later measure ends provisionally at
// the measure end (`endTick`) until that measure is converted. The events
// inserted.
int EmitHairpin(const StemEmission& emission, int voice, const HairpinMarks& marks,
                std::int32_t tick, std::int32_t endTick);

// A "dyns" of kind 1 ("cresc.", 50 to 105 percent) or 2 ("dim.", 105 to 50)
// at `mark`: a dynamic change from `tick` to the measure end `endTick`.
int EmitCrescWord(const StemEmission& emission, std::int32_t mark, std::int32_t tick,
                  std::int32_t endTick);
