#pragma once
// Stepping a cursor from system to system across page boundaries.

#include "store/score_tree.h"

// Direction -1 selects the previous system (the last of the previous page
// from a page's first), kSelectNext (0x7FFF) the next one (the first of the
// next page from a page's last); a missing page, system or stave selection
// is then filled with index 0. 0, with the cursor left where it was, for any
// other direction, no system to go to, a cursor outside 0..3 or one without
// a system; nonzero on success.
int StepSystem(ScoreContext* context, int cursor, int direction);
