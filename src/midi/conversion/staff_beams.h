#pragma once
// The beam passes a staff conversion runs around itself: while the View
// menu's Cross-measure Beams is "Do Not Break", beam groups that go on over
// a barline are joined, and the chords whose stems continue a beam from the
// previous measure are laid out again.

struct ScoreContext;

// "Do Not Break": bit 7 of the first byte of the score views' options.
bool CrossMeasureBeamsKept();
// Joins the beams of the cursor's stave that cross barlines; true when the
// stream changed. Nothing while beams are broken at barlines.
bool JoinBeamsAcrossBarlines(ScoreContext* context, int cursor);
// Lays out again, once each, the chords of the cursor's stave that own a
// stem continuing a beam from the previous measure.
void RelayoutContinuedChords(ScoreContext* context, int cursor);
