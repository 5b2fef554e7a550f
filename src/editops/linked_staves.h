#pragma once
// The MIDI of staves whose notes cross into a neighbouring stave depends on
// that neighbour's clef: after a clef change, the neighbours of one staff are
// refreshed in every system the change reaches.

#include "store/score_tree.h"

// From (page, system) of the cursor's score part up to and including
// (lastPage, lastSystem), system by system: in each system, the stave that
// carries `staffId` has the MIDI of its neighbour above refreshed when
// notes cross from above (its count from above is nonzero), and of its
// neighbour below likewise. Stops where a system cannot be selected. The
// cursor ends on its starting position.
void RefreshLinkedStaves(ScoreContext* context, int cursor, int system, int page, int lastSystem,
                         int lastPage, int staffId);
