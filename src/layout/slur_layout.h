#pragma once
// The geometry of a slur: its ends from the chords it spans (or from ends
// given by hand), its inner control points, and the "slur" and "slu-"
// records that keep them.
//
//   "slur" / "slu-" (42 bytes): 16-17 id, 22-29 start point and first
//   control point, 30-37 second control point and end point, stave units;
//   the "slu-" is a copy of the "slur" with the tag letter '-'.

#include "platform/rect.h"
#include "store/srect.h"

class IScoreHost;

// The inner control points of a curve from (x0, y0) to (x1, y1), above or
// below the notes, by the curve construction of ties and slurs.
void SlurControlPoints(int x0, int y0, int x1, int y1, bool below, SPoint& c1, SPoint& c2);

// Lays out the slur whose "slur" is at `slur` and "slu-" at `end` (cursor
// 0's stave). Its ends come from `ends` when given (start at its left and
// top, end at its right and bottom), else one space beyond the first and
// the last chord it spans: those between its two records (a row keeps a
// "slur" in front of its first chord). Direction above 0
// puts it below the notes, below 0 above them, 0 keeps its side. `controls`
// gives the inner points instead of the construction. The slur's offset;
// -1 when a record is missing or the slur spans one chord only.
int LayoutSlur(IScoreHost& score, int slur, int end, int direction, const SRect* ends,
               const SRect* controls);
