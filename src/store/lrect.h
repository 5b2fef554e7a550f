#pragma once
// LRect (platform/rect.h), the widened form in which callers read and write
// the 16-bit boxes of records, and its conversions from and to SRect.

#include "platform/rect.h"
#include "store/srect.h"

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

// The rectangle with its edges in order: a rectangle dragged up or to the
// left keeps its corners but loses its direction.
inline LRect NormalizedRect(const LRect& r)
{
    return {r.left < r.right ? r.left : r.right, r.top < r.bottom ? r.top : r.bottom,
            r.left < r.right ? r.right : r.left, r.top < r.bottom ? r.bottom : r.top};
}
