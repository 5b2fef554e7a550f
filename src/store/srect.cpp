/*
 * Rectangle arithmetic on 16-bit coordinates, computed in int and clamped on storing where a
 * result could leave the range. A rectangle holds its left and top edges but not its right and
 * bottom ones, and is empty when either extent is zero or negative. The functions that return bool
 * and write a rectangle use the result to tell whether it is usable.
 */
#include "srect.h"

#include "page_resolution.h"

#include <algorithm>

namespace
{

std::int16_t clamp16(int v)
{
    return static_cast<std::int16_t>(std::clamp(v, -32768, 32767));
}

} // namespace

void SetSRect(SRect& r, int left, int top, int right, int bottom)
{
    r = {clamp16(left), clamp16(top), clamp16(right), clamp16(bottom)};
}

void OffsetSRect(SRect& r, int dx, int dy)
{
    // Each edge is clamped by itself, so a move past the limit shrinks the box: 32760..32766 moved
    // by 10 becomes 32767..32767, which is empty.
    SetSRect(r, r.left + dx, r.top + dy, r.right + dx, r.bottom + dy);
}

bool IsSRectEmpty(const SRect& r)
{
    return r.left >= r.right || r.top >= r.bottom;
}

bool PtInSRect(const SRect& r, SPoint p)
{
    return r.left <= p.x && p.x < r.right && r.top <= p.y && p.y < r.bottom;
}

bool InRange(int x, int lo, int hi)
{
    return lo <= x && x < hi;
}

bool SpansOverlap(int a1, int a2, int b1, int b2)
{
    // The ends are tested as points, so spans that merely meet count: for 0..10 and 10..20, a2 =
    // 10 lies in the second span.
    return InRange(b1, a1, a2) || InRange(b2, a1, a2) || InRange(a1, b1, b2) || InRange(a2, b1, b2);
}

bool SRectsTouch(const SRect& a, const SRect& b)
{
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

bool SRectsOverlapX(const SRect& a, const SRect& b)
{
    return !IsSRectEmpty(a) && !IsSRectEmpty(b) && SpansOverlap(a.left, a.right, b.left, b.right);
}

bool IntersectSRect(SRect& out, const SRect& a, const SRect& b)
{
    // An empty input leaves `out` untouched, whereas disjoint boxes do write it, with crossed
    // edges.
    if (IsSRectEmpty(a) || IsSRectEmpty(b))
        return false;
    out = {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    return !IsSRectEmpty(out);
}

bool UnionSRect(SRect& out, const SRect& a, const SRect& b)
{
    // An empty box is not a neutral element here: the union fails and `out` keeps its old value.
    if (IsSRectEmpty(a) || IsSRectEmpty(b))
        return false;
    out = {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
           std::max(a.bottom, b.bottom)};
    return true;
}

bool ClipSRectToPage(SRect& out, const SRect& r)
{
    if (IsSRectEmpty(r))
        return false;
    SetSRect(out, std::max<int>(r.left, 0), std::max<int>(r.top, 0),
             std::min<int>(r.right, g_PageImageSize.m_nWidth),
             std::min<int>(r.bottom, g_PageImageSize.m_nHeight));
    return !IsSRectEmpty(out);
}

bool InflateSRectClipped(SRect& r, int dx, int dy)
{
    SRect grown;
    SetSRect(grown, r.left - dx, r.top - dy, r.right + dx, r.bottom + dy);
    // Starts as a copy because the clipping writes nothing when a negative dx or dy has made
    // `grown` empty.
    SRect clipped = grown;
    ClipSRectToPage(clipped, grown);
    r = clipped;
    return clipped.left == grown.left && clipped.top == grown.top && clipped.right == grown.right &&
           clipped.bottom == grown.bottom;
}

bool CentreSRectIn(const SRect& outer, SRect& inner)
{
    const int width = inner.right - inner.left;
    const int height = inner.bottom - inner.top;
    if (width > outer.right - outer.left || height > outer.bottom - outer.top)
        return false;
    // An odd remainder goes to the right or bottom: width 20 in 0..101 starts at 40, leaving 40
    // before and 41 after.
    const int left = (outer.left + outer.right - width) >> 1;
    const int top = (outer.top + outer.bottom - height) >> 1;
    SetSRect(inner, left, top, left + width, top + height);
    return true;
}
