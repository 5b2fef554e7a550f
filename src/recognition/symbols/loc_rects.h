#pragma once
// Rectangle helpers of the stem records: the union that ignores empty
// rectangles, as a stem's head and bound rectangles are built.

#include "platform/rect.h"

#include <algorithm>

// `into` united with `other`; an empty rectangle adds nothing, and the union
// of two empty ones is `into` as it was.
inline void UniteRect(LRect& into, const LRect& other)
{
    if (other.IsEmpty())
        return;
    if (into.IsEmpty()) {
        into = other;
        return;
    }
    into.left = std::min(into.left, other.left);
    into.top = std::min(into.top, other.top);
    into.right = std::max(into.right, other.right);
    into.bottom = std::max(into.bottom, other.bottom);
}

// The common part of two rectangles; empty (all 0) when they do not meet.
inline LRect IntersectRect(const LRect& a, const LRect& b)
{
    const LRect common{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                       std::min(a.bottom, b.bottom)};
    return common.IsEmpty() ? LRect{} : common;
}

// Whether two rectangles share a pixel.
inline bool RectsMeet(const LRect& a, const LRect& b)
{
    return !IntersectRect(a, b).IsEmpty();
}
