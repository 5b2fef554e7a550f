#pragma once
// The colours in which the notes of the four voices are drawn; the voice
// colours dialog edits them. Colour values are 0x00BBGGRR.

#include <cstdint>

extern std::uint32_t g_VoiceColours[4];
