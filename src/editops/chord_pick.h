#pragma once
// The part of a chord under a point of the page, for the tools that act on a
// chord, stem or head the user points at near the staff.

#include "store/score_tree.h"

// In cursor 0's stave: the last chord or grace chord whose box, grown up and
// down by half the staff height, holds the page point; when the box is
// shorter than the staff, or `flags` is nonzero, it grows by a further half
// staff height. Its part under the point: the note head there, else the stem
// in whose band the point lies (PickStemAt), else the chord itself; that
// part becomes cursor 0's current record. -1 when no chord's box holds the
// point or below a stave.
int PickChordNoteAt(ScoreContext* context, SPoint page, int flags);
