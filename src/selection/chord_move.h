#pragma once
// Moving a chord with the records that hang on it, as a chord is dragged.

#include "platform/rect.h"

class IScoreHost;

// Moves the chord at the offset of the row's stave by (dx, dy): its box, its
// stems' and its arpeggio's; a beam the chord starts moves its left end, a
// beam it ends its right end. Note heads and ties are passed over; the walk
// ends at the next chord or any other record. Every changed box, before and
// after, joins `redraw` (page coordinates). 0 when the offset holds no
// chord, else 1.
int MoveChordBy(IScoreHost& score, int row, int chord, int dx, int dy, LRect& redraw);
