#pragma once
// The walk that the wedge and fermata-arc tests share: candidates down a
// window's centre column, the point followed away from the opening, and
// the two strokes traced from it toward the opening.
//
// Direction 0: the point at the top, the strokes spreading downward;
// direction 1: the point at the bottom, the strokes spreading upward.

#include "recognition/symbols/line_run_cache.h"
#include "store/srect.h"

#include <cstdint>
#include <functional>
#include <vector>

class CRecognitionPage;

// Columns x0..x1 (inclusive) of row y: the length of each column's black
// run through y measured below it (or above it), runs of `limit` or longer
// counting 0. Mode -1: the first column of the greatest length (x0 when
// none is above 0); +1: the last (zero lengths included); 0: from the
// middle outward, left first, up to (x1 - x0) / 2 - 1 columns away, the
// first of the greatest length above 0 (x0 when none, or x1 - x0 < 2).
// The columns are read through `columns`, the walk's own.
int ColumnOfLongestRunBelow(CColumnRunCache& columns, int x0, int x1, int y, int mode, int limit);
int ColumnOfLongestRunAbove(CColumnRunCache& columns, int x0, int x1, int y, int mode, int limit);

// One traced stroke: its row runs from the point's row toward the opening.
struct StrokeRow {
    int start;
    int end; // exclusive
};

// A candidate of the walk: the point and both strokes.
struct WedgeCandidate {
    int pointX = 0;
    int pointRow = 0;
    std::vector<StrokeRow> left;
    std::vector<StrokeRow> right;
};

// Walks the candidates of `window` (already on the page) in turn, hands
// each one whose point and strokes were traced to `test`, and stops at the
// first it accepts: true with that one in `found`. `w` is the head width;
// a point whose row run is wider than `widestPoint` is no candidate.
bool WalkWedges(const CRecognitionPage& page, const SRect& window, int w, int widestPoint, int direction,
                const std::function<bool(const WedgeCandidate&)>& test, WedgeCandidate& found);

// A wedge (an accent's or an up-bow's): 1 with its rectangle in `out` and
// the mean widths of its two strokes in `widthLeft`, `widthRight` (-1 each
// when the strokes' traces hardly differ); 0 when none passes.
int TraceWedge(const CRecognitionPage& page, const SRect& window, int a, int w, int direction, SRect& out,
               int& widthLeft, int& widthRight);

// A fermata's arc with its dot: 1 with the arc's rectangle (its bottom
// taken down to the dot's when lower) in `out` and the strokes' mean widths;
// 0 when none passes. `rows` and `edges` are lent to the dot search.
int TraceFermataArc(const CRecognitionPage& page, const SRect& window, int a, int w, int direction,
                    std::int16_t* rows, std::int16_t* edges, SRect& out, int& widthLeft, int& widthRight);
