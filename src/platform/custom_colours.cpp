/*
 * Keeps one process-wide array that starts as a copy of a constant table. Remembering a colour
 * overwrites an entry in place, so a reference obtained earlier shows the change.
 */
#include "platform/custom_colours.h"

#include <algorithm>

namespace
{

constexpr std::array<std::uint32_t, kCustomColourCount> kStartingColours = {
    0x00f0ffff, 0x00fff0f0, 0x00fff0ff, 0x00f0fff0, 0x00fffff0, 0x00f0f0ff, 0x00f0f0f0,
    kFreeColourSlot, kFreeColourSlot, kFreeColourSlot, kFreeColourSlot, kFreeColourSlot,
    kFreeColourSlot, kFreeColourSlot, kFreeColourSlot, kFreeColourSlot};

std::array<std::uint32_t, kCustomColourCount>& colours()
{
    static std::array<std::uint32_t, kCustomColourCount> list = kStartingColours;
    return list;
}

} // namespace

const std::array<std::uint32_t, kCustomColourCount>& CustomColours()
{
    return colours();
}

int RememberCustomColour(COLORREF colour)
{
    auto& list = colours();
    if (std::ranges::find(list, colour) != list.end())
        return 1;
    // Once no slot is free, slot 0 is overwritten each time, so a second extra colour replaces the
    // first.
    const auto free = std::ranges::find(list, kFreeColourSlot);
    *(free != list.end() ? free : list.begin()) = colour;
    return 0;
}

void ResetCustomColours()
{
    colours() = kStartingColours;
}
