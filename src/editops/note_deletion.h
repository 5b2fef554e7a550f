#pragma once
// Stems, chords, note heads and multi-measure rests taken out of staves,
// and the delete tool's worker that brackets any deletion under a point for
// undo.
//
// Results are 16-bit: the offset of the chord to lay out again (0 when none
// is left), -1 on failure. Ties of removed notes go whole, on both sides of
// a system break; every operation refreshes the MIDI of what it changed.

#include "store/score_tree.h"

// Undo kinds of the delete tool: the whole score, the system, the stave with
// the next system's first stave, the stave.
inline constexpr int kDeleteJournalScore = 32;
inline constexpr int kDeleteJournalSystem = 128;
inline constexpr int kDeleteJournalStaveGroup = 256;
inline constexpr int kDeleteJournalStave = 512;

// In every stave of cursor 0's system the chord at the page point's x must
// be a one-stem multi-measure rest (the chord at or right of x, or the one
// just before the barline there). Then each is deleted (`remove`) or takes
// the rest code, and the measures are numbered again. The first stave's
// chord offset; -1 with nothing changed when a stave has anything else.
int ChangeMeasureRestAt(ScoreContext* context, SPoint page, int restCode, bool remove);

// Deletes the stem under the page point of cursor 0's stave, or its whole
// chord when it is the only stem (a slur whose two halves then meet goes
// too). The chord must be a grace chord exactly when `grace`; with `note`
// the stem must have heads, without it be a plain rest. A rest code with bit
// 7 removes the system's multi-measure rest instead (result 0). With
// `fullRefresh`, or when the stem had a glissando, the MIDI is converted
// again from the system on. The chord to lay out: the chord, or for a beamed
// stem the first chord whose first stem is in its group; 0 when the chord
// went.
int DeleteStemAt(ScoreContext* context, SPoint page, int restCode, bool note, bool grace,
                 bool fullRefresh);

// Deletes the head under the page point; a stem with fewer than two heads
// goes whole (DeleteStemAt). The chord, or -1 when no head is there.
int DeleteNoteHeadAt(ScoreContext* context, SPoint page);

// The delete tool: a stem of a chord under the point is deleted as a note,
// a rest or a grace note (the first that fits), bracketed for undo by the
// ties and glissandos it reaches (the stave, the system, the previous
// system too, or the whole score); 0 on success (the high 16 bits the
// glissando repair's answer when a glissando was involved), -1 when none
// fits. Otherwise the barline, key or time signature (undone by system) or
// clef, tuplet, dynamic, tempo word, repeat sign, marking or metronome mark
// (undone by stave) under the point is deleted by its own operation, with
// its result; -1 for anything else or nothing there.
int DeleteAtPoint(ScoreContext* context, SPoint page);
