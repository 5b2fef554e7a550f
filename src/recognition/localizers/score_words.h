#pragma once
// Page values as the score stores them: 16-bit words, cut as the score's
// records cut them.

#include "platform/rect.h"
#include "store/srect.h"

#include <cstdint>

inline std::int16_t Low16(int value)
{
    return static_cast<std::int16_t>(value);
}

inline SRect ToSRect(const LRect& r)
{
    return {Low16(r.left), Low16(r.top), Low16(r.right), Low16(r.bottom)};
}
