#pragma once
// The stave of the selected page counted over all its systems in order.

#include "store/score_tree.h"

// Selects in `cursor` the stave whose index, counted over the systems of the
// selected page from the first, is `index`; the walk stops at a system with
// no staves. Nonzero when a stave was selected.
int SelectStaveByPageIndex(ScoreContext* context, int cursor, int index);
