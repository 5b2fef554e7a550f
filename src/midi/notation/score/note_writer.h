#pragma once
// Note writing of a converted measure: the prepared notes and rests of every
// used voice go into the staff in order of their start, at x positions
// proportional to their ticks between the measure's left x and its right
// barline, with pitches spelled against the key and the accidentals already
// written in the measure, their velocities, the marks of the notes tied to
// the next one, lyrics and the 3:2 brackets over triplets.

#include "midi/notation/note_streams.h"
#include "store/srect.h"

class CScore;
struct MidiToVovContext;

// Places the chord the store just made (its chord and stem records: left
// edge at stave x `x`, top at `y`, anchor 0), lays it out again and makes
// its chord, stem and note the current ones of cursor 0. The chord's
// offset, or -1 when the store has no current chord.
int PlaceChordAt(CScore& score, int x, int y);

// Writes the items of the measure from each voice's cursor (the first item
// after the measure's marker) up to the next marker, into the stave
// selected in cursor 0 of the conversion's score.
void WriteMeasureNotes(MidiToVovContext& ctx, VoiceStreams& voices, int count);

// The bracket of a triplet over the stems' box `first` (of its first stem)
// to `last` (of its last), stave-relative: the page rectangle, reaching a
// little right of and below the last stem.
SRect TripletBracketRect(const SRect& first, const SRect& last, SPoint origin);
