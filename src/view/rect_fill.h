/*
 * Treats right and bottom edges as exclusive. Intersections and bands may come out inverted, and
 * the emptiness test in `fill` drops them, so the callers need no cases of their own.
 */
#pragma once
// Rectangle helpers of the score view's painting: intersections, offsets,
// and fills that skip empty rectangles.

#include "platform/device_context.h"

#include <algorithm>

namespace view_paint
{

inline LRect intersect(const LRect& a, const LRect& b)
{
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

inline bool isEmpty(const LRect& rect)
{
    return rect.left >= rect.right || rect.top >= rect.bottom;
}

inline void fill(CDC& dc, const LRect& rect, COLORREF colour)
{
    if (!isEmpty(rect))
        dc.FillSolidRect(rect, colour);
}

// Fills the parts of `area` outside `inner`.
inline void fillAround(CDC& dc, const LRect& area, const LRect& inner, COLORREF colour)
{
    // The top and bottom bands take the full width and the side bands only the height between
    // them. For an area of 0..100 each way and an inner 20..80, the sides run from 20 to 80.
    fill(dc, {area.left, area.top, area.right, std::min(area.bottom, inner.top)}, colour);
    fill(dc, {area.left, std::max(area.top, inner.bottom), area.right, area.bottom}, colour);
    const int top = std::max(area.top, inner.top);
    const int bottom = std::min(area.bottom, inner.bottom);
    fill(dc, {area.left, top, std::min(area.right, inner.left), bottom}, colour);
    fill(dc, {std::max(area.left, inner.right), top, area.right, bottom}, colour);
}

inline LRect offsetRect(const LRect& rect, int dx, int dy)
{
    return {rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
}

} // namespace view_paint
