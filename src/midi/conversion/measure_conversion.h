#pragma once
// The conversion of one measure of one staff: collected, timed and emitted
// into the bound MIDI document, again while emission corrects beam records,
// and the neighbouring measures converted again when the result reaches
// over a barline: a tie into the next measure, grace notes before the beat
// that take their time from the previous one. UI thread only.

#include "midi/conversion/measure_buffer.h"

#include <cstdint>

struct ConversionState;
struct ScoreContext;

// Converts the measure of the cursor's stave that holds `offset` (-x: the
// measure that ends at the barline at x) in the conversion of the score
// kept in `state`. `next` is given when converting the previous measure on
// behalf of the next one, whose leading grace notes it plays; `previous`
// when converting the next measure on behalf of a tie. 1 on success (also
// after a full refresh), 0 on failure or while sync is off.
int RefreshMidiMeasure(ConversionState& state, ScoreContext* context, int cursor,
                       std::int32_t offset, const MeasureBuffer* next,
                       const MeasureBuffer* previous);

// The cursor a measure conversion borrows for a neighbouring measure.
int SpareCursor(int cursor);

// The score's graphical tempo points in the bars of the measure of
// `buffer`, as tempo events of its measure (score part 0 only).
void ApplyTempoController(ScoreContext* context, const MeasureBuffer& buffer);
