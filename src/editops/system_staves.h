#pragma once
// The staves of a new system made from its staff table.

#include "store/score_tree.h"

// For each entry of the staff table of the system selected in cursor 0, in
// order: a stave whose rectangle is (0, 0, 0, y), y being the running sum of
// the staff types' sizes (the size of a type past the table counting as
// 100) and the gaps below the staves before it, and the entry's stave slot
// set to its index. The caller lays the staves out afterwards. 1, or 0 when
// no system is selected or a stave cannot be made.
int CreateSystemStaves(ScoreContext* context);
