#pragma once
// The tie tools: Tie (16414) ties the note under a click to the next note
// of its pitch, Multiple Tie (16415) every note of its chord; Delete by
// Group takes those ties away again; Edit Shape pairs a held tie start with
// its end.

#include "platform/rect.h"

class CScore;

// The tool at `rect`'s left and top (page units) under the editor's mode.
// With `rightButton` held a tie curves the other way. Insert and Change tie
// in one undoable edit of the stave and its neighbours; 4 (redraw the view)
// when a tie was made or removed, 2 in Edit Shape with a tie start held, 0
// with nothing changed.
int ToolTie(CScore& score, int tool, const LRect& rect, bool rightButton);
