#pragma once
// The room a held chord has when a two-stave arpeggio joins it to a chord in
// the neighbouring staff: both chords must stay between their neighbours.

#include "platform/rect.h"

class IScoreHost;

// The chord a two-stave arpeggio joins to the chord at `chord` of the row's
// stave: its offset in the work cursor 3, which is left on the partner's
// stave. -1 when the chord has no arpeggio spanning two staves, or the other
// half or its chord is missing.
int FindPartnerChord(IScoreHost& score, int row, int chord);

// For the chord at `chord` in the row's stave (its box now where the drag
// put it; `grab` its box when it was grabbed): the free range between its
// neighbours, narrowed by its arpeggio partner's chord's neighbours, and the
// partner's reach past the chord's right edge. 1 when the chord fits; else 0
// with `correction` (when given) the move that brings it back: one unit clear
// of the neighbour it runs into, or back to its grab place when even that
// does not fit. The work cursor 3 is put back.
int CheckChordMoveRoom(IScoreHost& score, int row, int chord, const LRect& grab, int* correction);
