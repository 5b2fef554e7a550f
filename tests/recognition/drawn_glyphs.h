#pragma once
// Glyphs of the program's music font (Bravura), or of another font by
// glyph name, drawn into a test page with FreeType, one bit a pixel, the
// font's em `em` pixels tall.

#include "recognition/test_page.h"

#include "platform/rect.h"

#include <string>

// SMuFL code points the symbol tests draw.
inline constexpr char32_t kGlyphNoteheadWhole = 0xE0A2;
inline constexpr char32_t kGlyphNoteheadHalf = 0xE0A3;
inline constexpr char32_t kGlyphNoteheadBlack = 0xE0A4;

// Draws `glyph` at `em` pixels to the em with its origin at (x, y): the box
// of the pixels drawn (right and bottom exclusive), empty when the font
// does not draw. Pixels off the page are left out.
LRect DrawMusicGlyph(CTestPage& page, char32_t glyph, int em, int x, int y);
// The box the glyph would take, drawing nothing.
LRect MusicGlyphBox(char32_t glyph, int em, int x, int y);
// As DrawMusicGlyph; false when the font does not load or has no such glyph.
bool DrawGlyph(CTestPage& page, char32_t glyph, int em, int x, int y);
// The glyph's advance in pixels; 0 when it does not load.
int GlyphAdvance(char32_t glyph, int em);

// LilyPond's own music font (Emmentaler, design size 20) as the set-up
// installs it with LilyPond; empty when it is not there.
std::string LilyPondFontPath();
// Draws the glyph named `name` of the font at `font` at `em` pixels to the
// em with its origin at (x, y): the box drawn, empty when nothing was.
LRect DrawNamedGlyph(CTestPage& page, const std::string& font, const char* name, int em, int x, int y);
// The box that glyph takes with its origin at (0, 0), drawing nothing.
LRect NamedGlyphBox(const std::string& font, const char* name, int em);
