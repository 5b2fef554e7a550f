#pragma once
// The order of a system's staves: top to bottom on the page.

#include "store/score_tree.h"

// Reorders the staves of the system selected in `cursor`, and the entries of
// its staff table with them (each entry's stave slot becomes its new index),
// by the tops of the staves' rectangles; staves at one height keep their
// order. Every cursor standing on a stave of the system leaves it. 1 when
// the order changed, 0 when it was already right or no system is selected.
int SortStavesByPosition(ScoreContext* context, int cursor);

// Gives each entry of the staff table its position in the system as its
// stave slot, the stave's order number.
void NumberStaveSlots(SystemStaffTable& table);
