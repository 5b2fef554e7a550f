#pragma once
// The vertical band a hairpin stands in: a fixed distance above or below the
// staff lines of cursor 0's stave, measured in its line spacing.

#include "store/score_tree.h"

// Gives the hairpin's start part at `startOffset` and end part at
// `endOffset` of cursor 0's stave the start part's left and right and the
// band from 5 to 3 spaces above the top line (`above`), else from 7 to 9
// spaces below it, with anchor dx 0. 1; 0 without a score object for the
// version or without a record at the start offset.
int PlaceHairpinBand(ScoreContext* context, bool above, int startOffset, int endOffset);
