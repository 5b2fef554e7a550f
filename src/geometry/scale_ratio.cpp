/*
 * Multiplies by the ratio one way and by its inverse the other, through one rounding helper that
 * rectangles reach by way of mapRect.
 */
#include "scale_ratio.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace
{

int mulDivHalfUp(int v, int multiplier, int divisor)
{
    if (divisor <= 0)
        return 0;
    // One factor is widened first, as the product of two large ints would overflow 32 bits.
    const std::int64_t product = static_cast<std::int64_t>(v) * multiplier + (divisor >> 1);
    return static_cast<int>(std::clamp<std::int64_t>(product / divisor,
                                                     std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

// Corner as a point, width and height on their own.
template <class Map> void mapRect(LRect& rect, Map map)
{
    // The size is taken before the corner is overwritten. At 1:2, left 1 and right 4 give width 2
    // and left 1, so right becomes 3, where Scale(4) alone gives 2.
    const int width = map(rect.right - rect.left);
    const int height = map(rect.bottom - rect.top);
    rect.left = map(rect.left);
    rect.top = map(rect.top);
    rect.right = rect.left + width;
    rect.bottom = rect.top + height;
}

} // namespace

int CScaleRatio::Scale(int v) const
{
    return mulDivHalfUp(v, m_nNum, m_nDen);
}

int CScaleRatio::Unscale(int v) const
{
    return mulDivHalfUp(v, m_nDen, m_nNum);
}

void CScaleRatio::ScaleRect(LRect& rect) const
{
    mapRect(rect, [this](int v) { return Scale(v); });
}

void CScaleRatio::UnscaleRect(LRect& rect) const
{
    mapRect(rect, [this](int v) { return Unscale(v); });
}
