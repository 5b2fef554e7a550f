#pragma once
// The program's one list of sixteen custom colours, shared by every colour
// chooser: seven pale colours to start with and nine free slots
// (0xffffffff). A colour a chooser opens with or the user picks is
// remembered in the list. UI thread only.

#include "platform/device_context.h"

#include <array>
#include <cstdint>

inline constexpr int kCustomColourCount = 16;
inline constexpr std::uint32_t kFreeColourSlot = 0xffffffff;

const std::array<std::uint32_t, kCustomColourCount>& CustomColours();
// 1 when the colour is in the list already; else it takes the first free
// slot, or slot 0 when none is free, and the answer is 0.
int RememberCustomColour(COLORREF colour);
// Back to the starting list (tests).
void ResetCustomColours();
