#pragma once
// The cross-staff counters of a system's staves: how many notes of the stave
// above (from-above) and of the stave below (from-below) are drawn in each
// stave. A note is drawn in the stave above when its byte 10 has bit 5, and
// in the stave below when it has bit 4 (bit 5 wins when both are set).
//
// Cursor numbers 0..3; any other, or a missing context, does nothing. The
// cursor's stave and its iteration state are kept.

#include "store/score_tree.h"

// The notes of the cursor's selected stave drawn above (`up`) and below
// (`down`); both 0 below level 256.
void CountStaveCrossNotes(ScoreContext* context, int cursor, int& up, int& down);

// Counts every stave of the cursor's system and stores in each stave the
// down count of the stave above as its from-above count and the up count of
// the stave below as its from-below count (0 at the system's edges). A
// system of one stave is left as it is.
void CountCrossStaffNotes(ScoreContext* context, int cursor);

// Counts the cursor's selected stave and stores its up count as the
// from-below count of the stave above and its down count as the from-above
// count of the stave below, where those exist.
void UpdateCrossStaffCounts(ScoreContext* context, int cursor);

// A note of the cursor's stave changed its byte 10 from `oldByte` to
// `newByte`: when bit 4 changed (and the stave is not the last) the stave
// below's from-above count follows it, else when bit 5 changed (and the
// stave is not the first) the stave above's from-below count does.
void AdjustCrossStaffCount(ScoreContext* context, int cursor, int oldByte, int newByte);
