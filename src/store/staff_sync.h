#pragma once
// Keeping a system's staves in step with its staff table.

#include "store/score_tree.h"

// Only at level 128: gives the selected system `table` when its own is
// undefined, then makes its staves follow `table`. Returns the result of the
// synchronisation; 0 with a null table or at another level.
int ApplySystemStaffTable(ScoreHeader* header, ScoreContext* context, int cursor,
                          SystemStaffTable* table);

// Makes the staves of the system selected in cursor 0 follow `target`: entries
// are matched by part (both tables in ascending part order); a stave is
// inserted for each target entry the current table lacks and deleted for each
// current entry the target lacks. Then `target` is copied over `current` and
// the next stave is selected in cursor 0. The gap below the last staff is
// kept. The staves and the table stay in step whatever happens: a stave that
// cannot be made (memory) ends the walk with its entry removed again, and the
// result is 0; otherwise 1.
int SyncSystemStaves(ScoreHeader* header, ScoreContext* context, SystemStaffTable* current,
                     SystemStaffTable* target);
