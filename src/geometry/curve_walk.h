#pragma once
// The walk along a Bézier curve by forward differencing that the curve
// routines share: n equal parameter steps, three additions per coordinate
// and step, no trigonometry. Private to the curve routines.

#include "geometry/bezier_curve.h"

#include <algorithm>

namespace curve_walk
{

// The step count for a thickness or a tolerance w: 100, or 20 w when larger.
inline int StepCount(int w)
{
    return std::max(100, 20 * w);
}

// The integer part of v, plus one when its fraction is at least a half: a
// negative value is therefore truncated.
inline int Round(double v)
{
    const int whole = static_cast<int>(v);
    return v - whole >= 0.5 ? whole + 1 : whole;
}

struct Vec {
    double x = 0;
    double y = 0;
};

// The position and its first, second and third differences; Advance moves
// one step.
class CForwardWalk
{
public:
    CForwardWalk(const BezierCurve& c, int steps)
        : m_End{static_cast<double>(c.p3.x), static_cast<double>(c.p3.y)}
    {
        const double h = 1.0 / steps;
        const double h2 = h * h;
        const double h3 = h2 * h;
        const Vec c1{3.0 * (c.p1.x - c.p0.x), 3.0 * (c.p1.y - c.p0.y)};
        const Vec c2{3.0 * (c.p2.x - 2.0 * c.p1.x + c.p0.x),
                     3.0 * (c.p2.y - 2.0 * c.p1.y + c.p0.y)};
        const Vec c3{c.p3.x - c.p0.x + 3.0 * (c.p1.x - c.p2.x),
                     c.p3.y - c.p0.y + 3.0 * (c.p1.y - c.p2.y)};
        m_Position = {static_cast<double>(c.p0.x), static_cast<double>(c.p0.y)};
        m_First = {c1.x * h + c2.x * h2 + c3.x * h3, c1.y * h + c2.y * h2 + c3.y * h3};
        m_Second = {2.0 * c2.x * h2 + 6.0 * c3.x * h3, 2.0 * c2.y * h2 + 6.0 * c3.y * h3};
        m_Third = {6.0 * c3.x * h3, 6.0 * c3.y * h3};
    }

    const Vec& Position() const { return m_Position; }
    // The position after the last step: the end point itself, which the
    // sums of the walk miss by their rounding.
    const Vec& End() const { return m_End; }
    const Vec& Difference() const { return m_First; }

    void Advance()
    {
        m_Position.x += m_First.x;
        m_Position.y += m_First.y;
        m_First.x += m_Second.x;
        m_First.y += m_Second.y;
        m_Second.x += m_Third.x;
        m_Second.y += m_Third.y;
    }

private:
    Vec m_End;
    Vec m_Position;
    Vec m_First;
    Vec m_Second;
    Vec m_Third;
};

inline bool EndsCoincide(const BezierCurve& c)
{
    return c.p0.x == c.p3.x && c.p0.y == c.p3.y;
}

} // namespace curve_walk
