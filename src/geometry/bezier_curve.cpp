#include "geometry/bezier_curve.h"

#include "geometry/curve_walk.h"

#include <algorithm>
#include <cmath>

using curve_walk::CForwardWalk;
using curve_walk::EndsCoincide;
using curve_walk::Round;
using curve_walk::StepCount;
using curve_walk::Vec;

namespace
{

// Ties longer than 140 pixels have their fraction pulled towards 0.1, so
// that a long tie stays flat where a slur of the same length arches.
constexpr double kTieReach = 140.0;
constexpr double kSlurReach = 130.0;
constexpr double kTieFloor = 0.1;
constexpr double kTieSquash = 0.4444444444444445;
constexpr double kTieCap = 0.6;
constexpr double kSlurCap = 0.5;
// The apex lies this share of the ends' distance off their middle.
constexpr double kApexLift = 0.4;

bool inRange(double x, double a, double b)
{
    return std::min(a, b) <= x && x <= std::max(a, b);
}

} // namespace

double CurveControlFraction(double length, bool isTie)
{
    double t = (isTie ? kTieReach : kSlurReach) / length;
    if (isTie && t > kTieFloor && t < 1.0)
        t = (t - kTieFloor) * kTieSquash + kTieFloor;
    return std::min(t, isTie ? kTieCap : kSlurCap);
}

int CurveControlPoints(BezierCurve& curve, bool isTie)
{
    if (EndsCoincide(curve))
        return 0;
    const int dx = curve.p3.x - curve.p0.x;
    const int dy = curve.p3.y - curve.p0.y;
    const SPoint apex = {(curve.p0.x + curve.p3.x) / 2 + Round(kApexLift * dy),
                         (curve.p0.y + curve.p3.y) / 2 - Round(kApexLift * dx)};
    const double t = CurveControlFraction(
        std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy), isTie);
    const auto toward = [t](SPoint from, SPoint to) {
        return SPoint{from.x + static_cast<int>(t * (to.x - from.x)),
                      from.y + static_cast<int>(t * (to.y - from.y))};
    };
    curve.p1 = toward(curve.p0, apex);
    curve.p2 = toward(curve.p3, apex);
    return 1;
}

int CurveHitTest(const SPoint& point, const BezierCurve& curve, int tolerance)
{
    if (tolerance < 1 || EndsCoincide(curve))
        return 0;
    const int steps = StepCount(tolerance);
    CForwardWalk walk(curve, steps);
    const double px = point.x;
    const double py = point.y;
    for (int i = 0; i < steps; ++i) {
        const Vec a = walk.Position();
        walk.Advance();
        const Vec& b = i + 1 < steps ? walk.Position() : walk.End();
        if (!inRange(px, a.x, b.x))
            continue;
        if (std::abs(b.x - a.x) <= 1.0) {
            if (std::abs(py - a.y) <= tolerance || std::abs(py - b.y) <= tolerance ||
                inRange(py, a.y, b.y))
                return 1;
            continue;
        }
        if (std::abs(a.y + (px - a.x) / (b.x - a.x) * (b.y - a.y) - py) <= tolerance)
            return 1;
    }
    return 0;
}

int CurveYAtX(int x, const BezierCurve& curve, int thickness)
{
    if (EndsCoincide(curve))
        return curve.p0.y;
    const int steps = StepCount(thickness);
    CForwardWalk walk(curve, steps);
    for (int i = 0; i < steps; ++i) {
        const Vec a = walk.Position();
        walk.Advance();
        const Vec& b = i + 1 < steps ? walk.Position() : walk.End();
        if (!inRange(x, a.x, b.x))
            continue;
        if (std::abs(b.x - a.x) <= 1.0)
            return static_cast<int>((a.y + b.y) / 2.0);
        return static_cast<int>(a.y + (x - a.x) / (b.x - a.x) * (b.y - a.y));
    }
    return curve.p0.y;
}

bool ComputeCurveControlPoints(int x0, int y0, int x3, int y3, bool endsOnTop, SPoint& first,
                               SPoint& second, bool isTie)
{
    if (x0 == x3 && y0 == y3)
        return false;
    // A curve bends to the left of its direction of travel: upward when it
    // runs to the right. It must rise into the box unless its ends lie on
    // the box's top, so it runs to the right exactly when they do not; a
    // vertical pair counts as running to the right.
    const bool forward = (x3 >= x0) != endsOnTop;
    BezierCurve curve;
    curve.p0 = forward ? SPoint{x0, y0} : SPoint{x3, y3};
    curve.p3 = forward ? SPoint{x3, y3} : SPoint{x0, y0};
    CurveControlPoints(curve, isTie);
    first = forward ? curve.p1 : curve.p2;
    second = forward ? curve.p2 : curve.p1;
    return true;
}
