#pragma once
// The MIDI refresh after a clef or signature changed: a clef or signature
// governs its staff up to the next record of its type, across systems and
// pages, and that stretch is converted again. Deletions that the caller
// refreshes itself run with the link's automatic refresh switched off.

#include "editops/staff_positions.h"
#include "store/midi_link.h"
#include "store/score_tree.h"

// The position of the next record of the type after the record at `offset`
// of cursor 0's stave, in the same staff (by staff id) of the score part; the
// record's own position when there is none. With `deleted` the record is
// gone and the one now at `offset` counts. Moves the work cursor.
StaffWalkPos FindGovernedEnd(ScoreContext* context, int offset, int type, bool deleted);

// Converts the stretch from the record at `offset` of cursor 0's stave (gone
// when `deleted`) to the next record of its type again; the stretch's end.
StaffWalkPos RefreshGoverned(ScoreContext* context, int offset, int type, bool deleted);
