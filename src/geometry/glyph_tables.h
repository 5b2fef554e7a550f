#pragma once
// The glyph numbers of the notation and their sizes.
//
// A glyph number below 1000 names a character of the music font
// (g_GlyphChars, glyphs 0..138); a number from 1000 names a text item drawn
// in the currently selected text font (g_TextItems, items 1000..1036). Sizes
// and offsets are percent of the staff height; a size in percent becomes a
// length as (percent * height + 50) / 100.

#include <cstdint>

inline constexpr int kGlyphCount = 139;
inline constexpr int kFirstTextItem = 1000;
inline constexpr int kTextItemCount = 37;

// The note head of a quarter and every shorter note.
inline constexpr int kGlyphHeadBlack = 13;

struct GlyphPercent {
    std::int16_t m_nWidth;
    std::int16_t m_nHeight;
};

// The music-font character of each glyph, followed by a 0.
extern const unsigned char g_GlyphChars[kGlyphCount + 1];
extern const GlyphPercent g_GlyphPercent[kGlyphCount];
extern const char* const g_TextItems[kTextItemCount];
// Where a text item is drawn from its point (x, y), and its size.
extern const GlyphPercent g_TextItemOffset[kTextItemCount];
extern const GlyphPercent g_TextItemPercent[kTextItemCount];

bool IsMusicGlyph(int glyph);
bool IsTextItem(int glyph);
// The raw percents of a glyph or text item; 0 for a number that names
// neither.
int GlyphWidthPercent(int glyph);
int GlyphHeightPercent(int glyph);
// (percent * height + 50) / 100.
int PercentOfHeight(int percent, int height);
