#pragma once
// Where a stroke reaches farthest to one side of a column: the row, among
// fromRow..toRow, whose black row run through x reaches farthest left of x
// (or right of it). A run as wide as maxWidth or wider counts as no reach.
// On a tie the later row wins when `latest` is nonzero, else the earlier;
// an empty range gives fromRow. The rows are read through `rows` (a walk's
// kept rows).

#include "recognition/symbols/line_run_cache.h"

int FindRowOfWidestLeftExtent(CRowRunCache& rows, int x, int fromRow, int toRow, int latest, int maxWidth);
int FindRowOfWidestRightExtent(CRowRunCache& rows, int x, int fromRow, int toRow, int latest, int maxWidth);
