#pragma once
// LRect: a rectangle of four int values, the widened form in which callers
// read and write the 16-bit boxes of records. Empty, as SRect, when
// left >= right or top >= bottom.

#include "store/srect.h"

struct LRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return left >= right || top >= bottom; }
    void Offset(int dx, int dy)
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
};

inline LRect ToLRect(const SRect& r)
{
    return {r.left, r.top, r.right, r.bottom};
}

// Cuts each side to 16 bits, as records store them.
inline SRect ToSRect(const LRect& r)
{
    return {static_cast<std::int16_t>(r.left), static_cast<std::int16_t>(r.top),
            static_cast<std::int16_t>(r.right), static_cast<std::int16_t>(r.bottom)};
}
