#pragma once
// Measure preparation of a staff's voices, between voice separation and the
// writing of each measure: gaps become rests, notes and rests get notated
// values (what a value cannot hold is cut off as a tied piece), rests are
// divided at beats on request and chords are marked; just before a measure
// is written its beams and stem directions are decided.

#include "midi/notation/note_streams.h"

struct MidiToVovContext;

// Sets valueCode, dots and triplet of a note or rest from its length and
// returns the ticks its value does not cover (0 or more). An item of no
// length gets the shortest value the grid shows.
int NoteValue(const MidiToVovContext& ctx, CConvItem& item);
// Rests, values, ties and chord marks for every used voice (at most the
// maximum number of voices) and every measure; then, with Divide by Beats,
// DivideRestsByBeats.
void PrepareMeasures(MidiToVovContext& ctx, VoiceStreams& voices, int count);
// Cuts every rest that starts off a beat and runs past the next beat there.
void DivideRestsByBeats(MidiToVovContext& ctx, VoiceStreams& voices, int count);
// Clears the right beam of every item of the stream's first measure (the
// writer deletes each measure once written, so that is the measure about to
// be written) whose next item has no left beam, except at `measureStart`.
void ClearOpenBeams(CVoiceStream& stream, int measureStart);
// Decides the beams between the chords of the measure from the cursor (the
// first item after the measure's marker) to the next marker; the measure's
// range is the context's rangeStart and rangeEnd.
void BeamMeasure(MidiToVovContext& ctx, CVoiceStream& stream);
// Turns the stems of voice 0's beam groups in measure `measure` down when
// the group's mean key lies above the staff's middle line; only when the
// other used voices are empty in the measure.
void SetStemDirections(const MidiToVovContext& ctx, VoiceStreams& voices, int count, int measure);
