#include "voice_colours.h"

namespace
{

constexpr std::uint32_t rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    return r | (g << 8) | (b << 16);
}

} // namespace

// All voices black; voices 1 to 4 black, red, green and blue, until the user
// chooses others.
std::uint32_t g_VoiceColours[kVoiceColourCount] = {rgb(0, 0, 0), rgb(0, 0, 0), rgb(255, 0, 0),
                                                   rgb(0, 192, 0), rgb(0, 0, 255)};
