#pragma once
// Clearing the selection of a score part: the marks written into its tree
// (bit 7 of a node's first byte selects it, bit 6 of a page or system says
// something below is marked, bit 0 of a record's flags marks the record)
// are cleared, and the area they covered is collected for the redraw.
// Marks are never journaled.

#include "platform/rect.h"

class CEditScore;

// Clears every mark of cursor `n`'s score part. A marked system adds its
// rectangle to the area; a marked record other than a chord or a '~' or '^'
// part adds its box (page coordinates) and counts. The score's selection
// count becomes 0; `out` (when given) receives the area. 1 plus the records
// counted; 0 when the cursor has no score part.
int CollectDirtyRect(CEditScore& score, int n, LRect* out);

// Clears the marks of cursor `n`'s page alone, as CollectDirtyRect does for
// a whole score part; the selection count and the score part's own mark are
// left to the caller. `out` (when given) receives the area (page
// coordinates). The records counted.
int ClearPageMarks(CEditScore& score, int n, LRect* out);
