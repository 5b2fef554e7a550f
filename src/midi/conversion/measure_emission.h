#pragma once
// The emission of a collected and timed measure into the MIDI mirror: its
// old events cleared, its length fitted and written into its opening
// barline, beams grouped, eighths swung, every column's marks and stems
// emitted, each chord's lyric as a lyric event at its tick, and the chords'
// start ticks and stems' beam counts and voices written back into the
// stave.

#include "midi/conversion/measure_buffer.h"

#include <cstdint>

struct ConversionState;
struct ScoreContext;

// Where the staff entry keeps its voices' instrument-template bytes.
inline constexpr int kStaffEntryVoiceTemplates = 4;

// The instrument template a lane's notes play with: the voice's byte of the
// staff entry, modulo the score's templates (0 without any); the voice
// settings register the same pair.
std::uint8_t VoiceTemplateByte(const ScoreContext* context, const MeasureHeader& head, int lane);

// This measure's own columns emission emits, [first, last): from the first
// column not lent to the previous measure up to the timed columns, without
// the grace columns appended from the next measure (they hold offsets of
// its records; EmitMeasure plays them after the own columns).
struct EmittedColumns {
    int first = 0;
    int last = 0;
};
EmittedColumns EmittedColumnsOf(const MeasureHeader& head);

// Emits the measure of `buffer` collected from `stream` (the stave selected
// in `cursor`) in the conversion of the score kept in `state` (its pending
// glissandos and repair count); `next`, when given, is the next measure
// lending its leading grace notes. Returns 1.
int EmitMeasure(ConversionState& state, ScoreContext* context, int cursor, std::uint8_t* stream,
                MeasureBuffer& buffer, const MeasureBuffer* next);
