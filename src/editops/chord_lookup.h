#pragma once
// Finding chords, stems and staff positions under a point, and two checks of
// the measure under a point.
//
// Page points are converted through the stave's rectangle; results are
// offsets (or positions), -1 for failure.

#include "store/lrect.h"
#include "store/score_tree.h"

#include <cstdint>

// The staff position (128 bottom line, 136 top line of a five-line staff,
// one step per half space) of a stave-relative point in the cursor's stave,
// rounded half away from zero.
int StaffPositionAt(ScoreContext* context, int cursor, SPoint point);

// The staff position of a page point in cursor 0's stave, sticking to the
// neighbouring stave while the point is off the staff: `cross` is 0, 16
// (measured in the stave below) or 32 (in the stave above), in and out.
// ScoreCursor 3 is used and put back.
int StaffPositionWithCrossAt(ScoreContext* context, SPoint page, std::int16_t& cross);

// The last stem in stream order whose box holds the page point, among the
// chords whose box spans its x; it becomes the slot's chord, stem and current.
int FindChordAtPoint(ScoreContext* context, int cursor, SPoint page);

// With the slot's chord set: the stem of the chord in whose band the
// stave-relative point lies (made the slot's stem and current); 0 when in
// none. A nonzero `valueFilter` passes over the band of an earlier stem whose
// note value code differs from it; the last stem's band is taken as it is.
int PickStemAt(ScoreContext* context, int cursor, SPoint point, int valueFilter);

// Cursor 0: the chord that a note added at the page point goes to, then its
// stem (PickStemAt).
int FindChordStemAt(ScoreContext* context, SPoint page, int valueFilter);

// Cursor 0: the horizontal extent of the slot's chord (its first stem's
// column, widened by a column for every note head on the unusual side of its
// stem) in `rect`'s left and right; 1, or -1 with `rect` unchanged.
int GetChordExtent(ScoreContext* context, LRect& rect);

// Cursor 0: -1 when the record by the page point's x is a measure rest, or
// when nothing lies at or right of it; 1 otherwise.
int CheckNoMeasureRestAt(ScoreContext* context, SPoint page);

// Cursor 0: -1 when the measure holding the page point's x holds the
// repeat-last-measure sign ("repe" of kind 10); 1 otherwise.
int CheckNoMeasureRepeatAt(ScoreContext* context, SPoint page);
