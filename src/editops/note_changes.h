#pragma once
// Changes of a stem under a point (its value, dots, flags and beams, or a
// flip) and of a note's pitch by dragging it.
//
// Results follow the deletions (note_deletion.h): the chord to lay out again
// in the low 16 bits, -1 on failure.

#include "editops/note_insertion.h"
#include "store/score_tree.h"

// The mouse buttons held at the click, as the view's event gives them.
inline constexpr int kChangeLeftButton = 0x1;
inline constexpr int kChangeRightButton = 0x2;

// Changes the stem under the page point of cursor 0's stave (a chord's, or a
// grace chord's with `grace`) to the entry's value, dots, flags and beams;
// with the right button held it flips the stem instead (and its beam's side)
// and has the score re-stem its beam group. The entry must match the stem:
// a note entry needs heads, a rest entry a plain rest. A value with bit 7
// gives the system's multi-measure rest that code. The low 16 bits: the
// stem's chord; the high 16 bits: the chord of a stem of the same beam group
// whose beams changed with it (0 when none).
int ChangeStemAt(ScoreContext* context, SPoint page, const NoteEntry& entry, bool grace,
                 int buttons);

// Moves the head under the page point `from` to the staff position of the
// page point `to` (measured in the neighbouring stave when it lies there),
// keeping its stem's heads in descending order and dropping its ties. The
// chord; 0 when the stem already has a head there; -1 when no head is under
// `from` or the position does not change.
int MoveNoteAtPoint(ScoreContext* context, SPoint from, SPoint to);
