#pragma once
// Entry points to chord lyrics for callers that hold a score version rather
// than a score object.

#include "store/score_tree.h"

#include <string>
#include <vector>

// The lyric of the "vrte" at `offset` of the stave of ScoreCursor `cursor`;
// null for a null version, a number outside 0..3, no stave, a record that is
// no "vrte" (grace chords are refused), a version without a score object or
// a chord without lyric.
const char* GetChordLyricAt(ScoreContext* context, int cursor, int offset);

// Lays out the lyric lines of the cursor's stave again on the version's
// score object (null: the active version of the current score).
void LayoutContextLyrics(ScoreContext* context, int cursor);

class CChordCursor;

// Stores `text` as the chord's lyric after its lines' kinds changed: in
// place when its length is the stored one's (the entry keeps its place and
// style), otherwise as a new entry in the lyric style (1).
void RewriteChordLyric(CChordCursor& chord, const std::string& text);

// Offsets of the "vrte" records of the cursor's stave in stream order;
// grace chords are not part of a lyric line.
std::vector<int> RowChordOffsets(ScoreContext* context, int cursor);

// Offsets of the "vrte" records of the cursor's stave that can carry a
// syllable, in stream order: the chords with a note head (a rest sings
// nothing).
std::vector<int> RowSyllableChordOffsets(ScoreContext* context, int cursor);
