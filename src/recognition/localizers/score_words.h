#pragma once
// Page values as the score stores them: 16-bit words, cut as the score's
// records cut them.

#include "platform/rect.h"
#include "store/lrect.h"
#include "store/srect.h"

#include <cstdint>

inline std::int16_t Low16(int value)
{
    return static_cast<std::int16_t>(value);
}

// ToSRect (store/lrect.h) cuts a page rectangle the same way.
