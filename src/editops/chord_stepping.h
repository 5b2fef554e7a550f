#pragma once
// Stepping through chord groups through the iteration slot of the stave
// selected in a cursor: a chord stem by stem, a stem note by note, and the
// places where a stem or a note goes.
//
// Results are offsets in the stream, -1 for failure. The sizes of notes,
// stem groups and chords are those of store/chord_group.h.

#include "store/chord_group.h"
#include "store/score_tree.h"

inline constexpr int kStepFirst = 0;
inline constexpr int kStepNext = 0x7FFF;

// Mode kStepFirst: the first stem of the slot's chord; kStepNext: the stem
// after the slot's stem. The slot's stem on success; on failure at the end of
// the chord the slot's stem is left just after the last stem group. The
// slot's note is cleared.
int EnterChord(ScoreContext* context, int cursor, int mode);

// Mode kStepFirst: the first note of the slot's stem; kStepNext: the note
// after the slot's note. The slot's note on success; after the stem's last
// note the call fails with the slot's note just after that note's ties.
int EnterStem(ScoreContext* context, int cursor, int mode);

// The offset just after the slot chord's last stem group (a chord without
// stems: just after the chord record), made the slot's stem and current.
int SeekStemAppendPos(ScoreContext* context, int cursor);

// The effective staff position of a note: byte 9, plus 64 when it is drawn
// in the stave above, minus 64 in the stave below.
int EffectiveNotePosition(const std::uint8_t* note);

// Where a note of effective staff position `position` goes in the slot's
// stem (made current): before the first note that is lower, or after the
// last; 0 when a note of that position exists; -1 on failure.
int SeekNoteInsertPos(ScoreContext* context, int cursor, int position);

// The first "beam" or "bea~" of the slot's stem, passing over its tuplet
// records; -1 when another record comes first.
int FindStemBeam(ScoreContext* context, int cursor);
