// The drawing of a curve with a thickness: the curve is walked by forward
// differencing, and at the points where its direction or width has changed
// enough, and the centre has moved by more than a pixel, the band between
// the last two pairs of edge points is drawn: filled, or its two edges.

#include "geometry/bezier_curve.h"
#include "geometry/curve_walk.h"
#include "geometry/polygon_spans.h"
#include "platform/device_context.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <span>

using curve_walk::CForwardWalk;
using curve_walk::EndsCoincide;
using curve_walk::Round;
using curve_walk::StepCount;
using curve_walk::Vec;

namespace
{

// A step shorter than this does not move the walk.
constexpr double kStandstill = 0.0001;
// The sine of the turn since the last emitted point that emits the next one.
constexpr double kTurn = 0.03;
// The width's share of the thickness is 0.3125 over the first and last
// eighth of the steps, rises to the whole thickness at 40 % and stays there
// over the central fifth.
constexpr double kWidthCap = 0.8;
constexpr double kWidthScale = 1.25;

void line(CDC& dc, SPoint from, SPoint to)
{
    dc.MoveTo(from.x, from.y);
    dc.LineTo(to.x, to.y);
}

SPoint roundPoint(Vec v)
{
    return {Round(v.x), Round(v.y)};
}

int sign(int v)
{
    return (v > 0) - (v < 0);
}

// Makes the rounded edge points on one axis as far apart as the unrounded
// ones are, rounded: when too close the one nearer the centre moves a pixel
// out (the second on a tie), when too far the farther one moves a pixel in
// (the first on a tie).
void keepWidth(int& e1, int& e2, double edge1, double edge2, double centre)
{
    const int wanted = Round(std::abs(edge1 - edge2));
    const int got = std::abs(e1 - e2);
    if (got == wanted)
        return;
    const double near1 = std::abs(e1 - centre);
    const double near2 = std::abs(e2 - centre);
    // The direction from the second edge point to the first.
    const int apart = e1 != e2 ? sign(e1 - e2) : (edge1 >= edge2 ? 1 : -1);
    if (got < wanted) {
        if (near1 < near2)
            e1 += apart;
        else
            e2 -= apart;
        return;
    }
    if (near1 >= near2)
        e1 -= apart;
    else
        e2 += apart;
}

// The emitted pairs of edge points of a filled curve, drawn as one polygon
// (the first edge forward, the second back) in the pen's colour: what the
// bands between the pairs cover, in one call. A raster device gets the
// polygon and its outline as rows of pixels, which the rasteriser would
// otherwise spend most of the drawing on; other devices (printers, PDF) get
// the polygon itself, so that it stays one shape. A long curve is drawn in
// parts that share their last pair, so that the buffers stay on the stack.
class CLensPolygon
{
public:
    CLensPolygon(CDC& dc, COLORREF colour) : m_dc(dc), m_crColour(colour), m_bRaster(dc.IsRaster())
    {
    }
    void Add(SPoint e1, SPoint e2)
    {
        if (m_nCount == kPairs) {
            Draw();
            m_aFirst[0] = m_aFirst[kPairs - 1];
            m_aSecond[0] = m_aSecond[kPairs - 1];
            m_nCount = 1;
        }
        m_aFirst[static_cast<std::size_t>(m_nCount)] = e1;
        m_aSecond[static_cast<std::size_t>(m_nCount)] = e2;
        ++m_nCount;
    }
    void Draw()
    {
        if (m_nCount < 2)
            return;
        const auto count = static_cast<std::size_t>(m_nCount);
        for (std::size_t i = 0; i < count; ++i) {
            m_aPoints[i] = m_aFirst[i];
            m_aPoints[2 * count - 1 - i] = m_aSecond[i];
        }
        const std::span<const SPoint> polygon(m_aPoints.data(), 2 * count);
        if (m_bRaster)
            FillPolygonSpans(m_dc, polygon, m_crColour);
        else
            m_dc.Polygon(polygon);
    }

private:
    static constexpr int kPairs = 256;
    CDC& m_dc;
    COLORREF m_crColour;
    bool m_bRaster;
    std::array<SPoint, kPairs> m_aFirst{};
    std::array<SPoint, kPairs> m_aSecond{};
    std::array<SPoint, 2 * kPairs> m_aPoints{};
    int m_nCount = 0;
};

// What the walk remembers of the last emitted point.
struct Emitted {
    SPoint centre;
    SPoint edge1;
    SPoint edge2;
    Vec direction;
    double width = -1.0;
};

} // namespace

int DrawThickCurve(CDC& dc, const BezierCurve& curve, int thickness, bool fill)
{
    if (thickness < 1 || EndsCoincide(curve))
        return 0;
    if (thickness == 1) {
        const std::array<SPoint, 4> points = {curve.p0, curve.p1, curve.p2, curve.p3};
        dc.PolyBezier(points);
        return 1;
    }
    const int steps = StepCount(thickness);
    const double half = steps / 2.0;
    CForwardWalk walk(curve, steps);
    dc.MoveTo(curve.p0.x, curve.p0.y);
    // A fill takes the pen's colour.
    const CPen* pen = dc.SelectObject(static_cast<const CPen*>(nullptr));
    const CBrush brush{pen != nullptr ? pen->m_crColour : RGB(0, 0, 0), false};
    const CSelectObject<CBrush> selectedBrush(dc, &brush);
    Emitted last{curve.p0, curve.p0, curve.p0, {}, -1.0};
    CLensPolygon lens(dc, brush.m_crColour);
    lens.Add(curve.p0, curve.p0);
    bool first = true;
    bool directionKnown = false;
    // The width at step i: a function of the step alone.
    const auto widthAt = [&](int i) {
        return std::min(kWidthCap, std::max(steps / 8.0, half - std::abs(half - i)) / half) *
               thickness * kWidthScale;
    };
    const auto unit = [](Vec d, double length) {
        // One division a step that emits: the walk's cost lies in its
        // arithmetic, and most steps move less than a pixel.
        const double inverse = 1.0 / length;
        return Vec{d.x * inverse, d.y * inverse};
    };
    // The last step that moved the walk: a point's edges lie across its
    // direction, at its width.
    struct Across {
        Vec d;
        double length = 0;
        int step = -1;
    };
    Across across;
    for (int i = 0; i <= steps; ++i) {
        const Vec d = walk.Difference();
        const double length = std::sqrt(d.x * d.x + d.y * d.y);
        if (length < kStandstill)
            continue;
        const Vec p = walk.Position();
        const Across before = across;
        across = {d, length, i};
        walk.Advance();

        if (!directionKnown) {
            last.direction = unit(d, length);
            directionKnown = true;
        }
        const bool ending = i >= steps - 1;
        const SPoint centre = roundPoint(p);
        const bool moved = std::abs(centre.x - last.centre.x) > 1 ||
                           std::abs(centre.y - last.centre.y) > 1 || ending;
        if (!moved)
            continue;
        const Vec u = unit(d, length);
        const double width = widthAt(i);
        const bool changed = std::abs(u.x * last.direction.y - u.y * last.direction.x) >= kTurn ||
                             ending || std::abs(width - last.width) >= 1.0;
        if (!changed)
            continue;

        SPoint e1 = curve.p3;
        SPoint e2 = curve.p3;
        if (i < steps) {
            Vec offset;
            if (before.step >= 0) {
                const Vec v = unit(before.d, before.length);
                const double w = widthAt(before.step);
                offset = {v.y * w / 2.0, -v.x * w / 2.0};
            }
            const Vec edge1 = {p.x + offset.x, p.y + offset.y};
            const Vec edge2 = {p.x - offset.x, p.y - offset.y};
            e1 = roundPoint(edge1);
            e2 = roundPoint(edge2);
            keepWidth(e1.x, e2.x, edge1.x, edge2.x, p.x);
            keepWidth(e1.y, e2.y, edge1.y, edge2.y, p.y);
        }
        if (fill) {
            lens.Add(e1, e2);
            // The spine keeps the lens's pointed ends inked.
            if (first || i == steps)
                line(dc, last.centre, centre);
            first = false;
        } else {
            line(dc, last.edge1, e1);
            line(dc, last.edge2, e2);
        }
        last = {centre, e1, e2, u, width};
    }
    if (fill)
        lens.Draw();
    return 1;
}
