#pragma once
// The stem-mark tools: articulations, ornaments, tremolo strokes, dots,
// fermata, turn and bowings set on the stem under a click, as one undoable
// edit of cursor 0's stave.

#include "platform/rect.h"

class CScore;

// The mark a stem-mark tool sets: its kind (`StemMarkKind`) and value.
struct StemMarkTool {
    int nKind;
    int nValue;
};
// The tool's mark; kind 0 for a tool that is no stem-mark tool.
StemMarkTool LookupStemMarkTool(int tool);

// Insert adds the tool's mark to the stem under `rect`'s left and top, Change
// makes it the stem's only mark, Delete by Group takes it off. The chord is
// laid out again and the controller curves follow. 2 (redraw the stave), or 0
// with the stave untouched for any other mode, a tool of no mark or a click
// on no stem.
int ToolStemMark(CScore& score, int tool, const LRect& rect);
