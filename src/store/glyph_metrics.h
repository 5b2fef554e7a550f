#pragma once
// The size of a character of the music font.

#include "platform/music_font_map.h"

// The metrics of one character of the music font (a character of the legacy
// font, mapped to its glyph) at the font's size. False when the character is
// not mapped or the font lacks its glyph.
bool GetGlyphMetrics(const platform::IMusicFont& font, unsigned char character,
                     platform::GlyphMetrics& metrics);
