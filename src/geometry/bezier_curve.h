#pragma once
// The cubic Bézier curve of ties, slurs and the round tuplet bracket, in
// device pixels (y grows downward): the two inner control points made from
// the ends, the drawing with a thickness that swells towards the middle, the
// test whether a point lies on the curve, and the curve's height at an x.
// Every routine refuses a curve whose ends coincide. Qt-free, so that the
// score file's reader links it headless.

#include "platform/rect.h"

class CDC;

// P0 and P3 are the ends, P1 and P2 the inner control points.
struct BezierCurve {
    SPoint p0{};
    SPoint p1{};
    SPoint p2{};
    SPoint p3{};
};

// The fraction of the way from each end towards the apex at which its inner
// control point lies, for a curve whose ends are `length` pixels apart: ties
// lie flatter than slurs once they are longer than 140 pixels.
double CurveControlFraction(double length, bool isTie);

// Sets P1 and P2 from P0 and P3: seen from P0 towards P3 the curve bends to
// the left (upward for a curve drawn from left to right). Answers 1, or 0
// (the curve unchanged) when P0 = P3.
int CurveControlPoints(BezierCurve& curve, bool isTie);

// Draws the curve with the pen selected in the context. Thickness 1 is the
// context's own Bézier; from 2 on the curve is a lens about `thickness`
// pixels at its widest and a point at each end, filled or (fill false) only
// outlined. Answers 1 when drawn, 0 for a thickness below 1 or P0 = P3.
int DrawThickCurve(CDC& dc, const BezierCurve& curve, int thickness, bool fill);

// 1 when the point lies within `tolerance` pixels (vertically) of the curve,
// else 0; also 0 for a tolerance below 1 or P0 = P3.
int CurveHitTest(const SPoint& point, const BezierCurve& curve, int tolerance);

// The curve's y at x, truncated; y0 when P0 = P3 or when the curve never
// reaches x. The thickness only sets how finely the curve is walked.
int CurveYAtX(int x, const BezierCurve& curve, int thickness);

// The inner control points of a tie or slur of an old score file, which
// stored only the two ends: `endsOnTop` says that an end lies on the top of
// the record's box, so that the curve must hang down into the box; else it
// rises into it. The curve is made from whichever end bends it that way, and
// `first` is the inner point next to (x0, y0), `second` the one next to
// (x3, y3). False, and nothing set, when the ends coincide.
bool ComputeCurveControlPoints(int x0, int y0, int x3, int y3, bool endsOnTop, SPoint& first,
                               SPoint& second, bool isTie);
