#pragma once
// The rhythmic-group tools: a tuplet made over the chords of a dragged
// rectangle, taken away again, or a dragged bracket kept to its chords, as
// one undoable edit of cursor 0's stave.

#include "platform/rect.h"

class CScore;

// The tool's ratio: `nCount` notes in the time of `nNormal`.
struct TupletToolRatio {
    int nCount;
    int nNormal;
};
// The ratio of a rhythmic-group tool; the Custom Rhythmic Group takes the
// divisions and value last set in its dialog. {0, 0} for any other tool.
TupletToolRatio LookupTupletTool(int tool);
// The fixed rhythmic-group tool of a ratio; 0 for a ratio only the Custom
// Rhythmic Group makes.
int TupletToolOfRatio(int count, int normal);

// Insert makes a tuplet over the chords inside `rect` (page units), placed
// below its notes when the rectangle was dragged upward (its top at or below
// its bottom); Delete by Group removes the tuplet under `rect`'s left and
// top; Edit Shape puts a held bracket that lost its group back at its grab
// box. The stave's tuplets are laid out again. 2 (redraw the stave), or 0
// with the stave untouched.
int ApplyTupletRect(CScore& score, int tool, const LRect& rect);
