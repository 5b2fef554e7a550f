#pragma once
// Where the curve of a tie or slur begins and ends over the chords of its
// row, which the span marking and the layout of the curve's anchors use.
//
// A curve record holds four control points (x, y as 16-bit values, stave
// coordinates) from byte 22: 0 the start, 1 and 2 the inner points, 3 the
// end.

#include "platform/rect.h"

#include <cstdint>

class IScoreHost;

// The four control points of a "tieb", "tie-", "slur" or "slu-" record.
struct CurvePoints {
    SPoint p[4];
};
CurvePoints ReadCurvePoints(const std::uint8_t* record);
void WriteCurvePoints(std::uint8_t* record, const CurvePoints& points);

// The overhang past an end of the curve: run² x length / ((run² + rise²) x 5)
// for an inner point lying `run` further in and `rise` away, kept within
// 0..4 spaces; 0 unless run is positive. Worked in 64 bits, as 16-bit
// coordinates cube past 32 bits.
int CurveOverhang(int run, int rise, int length, int space);

// The x where the curve at the offset of the row's stave begins: left of the
// chord whose box holds its start, else its start less the overhang, pulled
// left of any chord reaching into that overhang. -1 without a curve record.
int SpanStartX(IScoreHost& score, int row, int offset);
// The x where it ends: its end when a chord holds it, else the left of the
// first chord reaching past the end within the overhang, else the end plus
// the overhang. -1 without a curve record.
int SpanEndX(IScoreHost& score, int row, int offset);
