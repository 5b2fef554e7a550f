/*
 * Packs a rectangle into the shape state's two words and unpacks it again. Each edge keeps 16
 * signed bits, so coordinates outside -32768 to 32767 do not come back as they were stored.
 */
#include "selection/shape_kinds.h"

#include "vovdoc/edit_score.h"

namespace
{

std::uint32_t pack(int low, int high)
{
    // The cast to 16 bits strips the sign extension of a negative `low`; without it the ones would
    // flood the half that holds `high`.
    return static_cast<std::uint16_t>(low) | static_cast<std::uint32_t>(static_cast<std::uint16_t>(high)) << 16;
}

int lowHalf(std::uint32_t word)
{
    return static_cast<std::int16_t>(word & 0xFFFF);
}

int highHalf(std::uint32_t word)
{
    return static_cast<std::int16_t>(word >> 16);
}

} // namespace

void StoreHeldBox(ShapeState& state, const LRect& box)
{
    state.m_dwHeldLeftTop = pack(box.left, box.top);
    state.m_dwHeldRightBottom = pack(box.right, box.bottom);
}

LRect HeldBox(const ShapeState& state)
{
    return {lowHalf(state.m_dwHeldLeftTop), highHalf(state.m_dwHeldLeftTop),
            lowHalf(state.m_dwHeldRightBottom), highHalf(state.m_dwHeldRightBottom)};
}
