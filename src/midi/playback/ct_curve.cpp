/*
 * Keeps a list of points in ascending x order and answers what value holds at a given x. Edits by
 * x go through SetPointAt, which either updates a near point or inserts at the sorted place, and
 * the lookups and range edits rely on that order. CopyFrom carries the points of one curve into
 * another with a different x range. Callers that insert by index or write through Points() must
 * keep the order themselves.
 */
#include "ct_curve.h"

#include <algorithm>
#include <cmath>

void CGrCtCurve::SetRanges(double xMin, double xMax, int valueMin, int valueMax)
{
    m_dXMin = xMin;
    m_dXMax = xMax;
    m_nValueMin = valueMin;
    m_nValueMax = valueMax;
}

double CGrCtCurve::XAt(int n) const
{
    return n >= 0 && n < Count() ? m_aPoints[n].x : 0.0;
}

GraphPoint CGrCtCurve::GetPoint(int n) const
{
    return n >= 0 && n < Count() ? m_aPoints[n] : GraphPoint{};
}

int CGrCtCurve::ValueAt(double x, int fallback) const
{
    // The search finds the first point beyond x, so the one before it holds at x. Among points
    // with equal x the last one wins.
    const auto after = std::upper_bound(m_aPoints.begin(), m_aPoints.end(), x,
                                        [](double at, const GraphPoint& p) { return at < p.x; });
    return after == m_aPoints.begin() ? fallback : std::prev(after)->value;
}

int CGrCtCurve::SetPointAt(const GraphPoint& point)
{
    for (int i = 0; i < Count(); ++i) {
        GraphPoint& existing = m_aPoints[i];
        // This test comes before the insertion test, so a near neighbour on either side is updated
        // and keeps its own x.
        if (std::fabs(existing.x - point.x) < m_dTolerance) {
            existing.value = point.value;
            existing.flags = point.flags;
            return i;
        }
        if (existing.x > point.x) {
            m_aPoints.insert(m_aPoints.begin() + i, point);
            m_bModified = true;
            return i;
        }
    }
    m_aPoints.push_back(point);
    m_bModified = true;
    return Count() - 1;
}

int CGrCtCurve::AddPoint(double x, int value, std::uint8_t flags)
{
    GraphPoint point;
    point.x = x;
    point.value = value;
    point.flags = flags;
    return SetPointAt(point);
}

void CGrCtCurve::InsertAt(int index, const GraphPoint& point, int count)
{
    index = std::clamp(index, 0, Count());
    m_aPoints.insert(m_aPoints.begin() + index, static_cast<std::size_t>(std::max(count, 0)), point);
}

int CGrCtCurve::RemoveRange(double x0, double x1)
{
    int removed = 0;
    for (auto it = m_aPoints.begin(); it != m_aPoints.end() && it->x <= x1;) {
        if (it->x >= x0) {
            it = m_aPoints.erase(it);
            ++removed;
            m_bModified = true;
        } else {
            ++it;
        }
    }
    return removed;
}

int CGrCtCurve::SetValuesInRange(double x0, double x1, int value0, int value1)
{
    // A range of almost no width is widened to one tolerance, so that it can catch a point and x1
    // - x0 is not zero below. With tolerance 1.0, a range at 10 becomes 9.5 to 10.5.
    if (std::fabs(x0 - x1) < m_dTolerance) {
        x0 -= m_dTolerance / 2;
        x1 += m_dTolerance / 2;
    }
    for (GraphPoint& point : m_aPoints) {
        if (point.x < x0 || point.x > x1)
            continue;
        // Adding 0.5 before the cast rounds non-negative results. From 60 at x 0 to 65 at x 10, a
        // point at 7 gets 3.5 + 60 + 0.5 = 64.
        point.value = value0 == value1
                          ? value0
                          : static_cast<int>((point.x - x0) * (value1 - value0) / (x1 - x0) +
                                             value0 + 0.5);
        m_bModified = true;
    }
    return 0;
}

CGrCtCurve& CGrCtCurve::CopyFrom(const CGrCtCurve& other)
{
    if (&other == this)
        return *this;
    // The x range and m_nStartValue are not taken over; they stay this curve's own.
    m_nValueMin = other.m_nValueMin;
    m_nValueMax = other.m_nValueMax;
    m_bModified = other.m_bModified;
    m_dTolerance = other.m_dTolerance;
    m_aPoints = other.m_aPoints;
    const bool rangesDiffer = m_dXMin != other.m_dXMin || m_dXMax != other.m_dXMax;
    if (!rangesDiffer || Count() < 2)
        return *this;
    // The end points are pinned to the range ends and the inner ones scaled between them: from
    // 0..100 into 0..50, x 40 becomes 20.
    m_aPoints.front().x = m_dXMin;
    m_aPoints.back().x = m_dXMax;
    const double otherWidth = other.m_dXMax - other.m_dXMin;
    if (otherWidth == 0.0 || m_dXMax == m_dXMin)
        return *this;
    const double scale = (m_dXMax - m_dXMin) / otherWidth;
    for (int i = 1; i + 1 < Count(); ++i)
        m_aPoints[i].x = scale * (m_aPoints[i].x - other.m_dXMin) + m_dXMin;
    return *this;
}
