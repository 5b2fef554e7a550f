#pragma once
// What the head shape tests share: the transfer buffers they use and the
// page rectangle of a head.

#include "store/srect.h"
#include "platform/rect.h"

// The window profile of a trial, and the head test's own profiles.
inline constexpr int kHeadWindowBuffer = 4;
inline constexpr int kHeadTestBuffer = 5;

// `rect` as a 16-bit page rectangle (right and bottom exclusive).
inline SRect HeadSRect(const LRect& rect)
{
    SRect out;
    SetSRect(out, rect.left, rect.top, rect.right, rect.bottom);
    return out;
}
