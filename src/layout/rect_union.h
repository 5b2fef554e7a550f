#pragma once
// Growing a rectangle by another, as the redraw areas of edits are
// collected: an empty rectangle adds nothing, and an empty start takes the
// other whole.

#include "platform/rect.h"

#include <algorithm>

inline void JoinRect(LRect& into, const LRect& add)
{
    if (add.IsEmpty())
        return;
    if (into.IsEmpty()) {
        into = add;
        return;
    }
    into = {std::min(into.left, add.left), std::min(into.top, add.top),
            std::max(into.right, add.right), std::max(into.bottom, add.bottom)};
}
