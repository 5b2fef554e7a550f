#pragma once
// The music font as Qt draws it: the font file of MusicFontPath() added to
// the application's fonts once, on first use. A QGuiApplication must exist.

#include <string>

namespace platform
{

// The family name of the loaded music font; empty when the file cannot be
// loaded as a font (the attempt is not repeated).
const std::string& LoadMusicFont();

} // namespace platform
