#pragma once
// The music font file: the SMuFL font (Bravura) read with FreeType. The
// glyphs and the map of the legacy characters onto them are in
// music_font_map.h.

#include "platform/music_font_map.h"

#include <memory>
#include <string>

namespace platform
{

// Opens the font file at a pixel size (the em height); nullptr when the file
// cannot be read as a font.
std::unique_ptr<IMusicFont> OpenMusicFont(const std::string& path, int pixelSize);

// The font file the program uses: $ORVANTA_MUSIC_FONT when set, else the file
// installed with the program.
std::string MusicFontPath();

} // namespace platform
