#pragma once
// Entry points to chord lyrics for callers that hold a score version rather
// than a score object.

#include "store/score_tree.h"

// The lyric of the "vrte" at `offset` of the stave of ScoreCursor `cursor`;
// null for a null version, a number outside 0..3, no stave, a record that is
// no "vrte" (grace chords are refused), a version without a score object or
// a chord without lyric.
const char* GetChordLyricAt(ScoreContext* context, int cursor, int offset);

// Lays out the lyric lines of the cursor's stave again on the version's
// score object (null: the active version of the current score).
void LayoutContextLyrics(ScoreContext* context, int cursor);
