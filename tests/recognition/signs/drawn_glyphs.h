#pragma once
// Glyphs of the music font (Bravura) drawn into a test page through
// FreeType, one bit a pixel, the font's em `height` pixels tall.

#include "recognition/test_page.h"

// Draws `glyph` with its origin at (x, y); false when the font does not
// load or has no such glyph.
bool DrawGlyph(CTestPage& page, char32_t glyph, int height, int x, int y);
// The glyph's advance in pixels; 0 when it does not load.
int GlyphAdvance(char32_t glyph, int height);
