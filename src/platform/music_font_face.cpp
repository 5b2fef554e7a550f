/*
 * Keeps one face name for the whole process; references already handed out see later changes.
 */
#include "music_font_map.h"

#include <utility>

namespace platform
{
namespace
{

std::string& faceName()
{
    static std::string face = "Bravura";
    return face;
}

} // namespace

const std::string& MusicFontFaceName()
{
    return faceName();
}

void SetMusicFontFaceName(std::string face)
{
    faceName() = std::move(face);
}

} // namespace platform
