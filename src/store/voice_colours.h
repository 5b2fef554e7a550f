#pragma once
// The colours in which notes are drawn, as the Define Voice Colors dialog
// edits them: the colour of all voices first, then voices 1 to 4 (the same
// order as their slots in the view settings). Colour values are 0x00BBGGRR.

#include <cstdint>

inline constexpr int kVoiceColourAll = 0;
inline constexpr int kVoiceColourCount = 5;

extern std::uint32_t g_VoiceColours[kVoiceColourCount];
