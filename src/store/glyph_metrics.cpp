/*
 * Maps a legacy character to its code point before asking the font, so an unmapped character never
 * reaches it.
 */
#include "glyph_metrics.h"

bool GetGlyphMetrics(const platform::IMusicFont& font, unsigned char character,
                     platform::GlyphMetrics& metrics)
{
    const std::optional<char32_t> codePoint = platform::MusicFontCodePoint(character);
    return codePoint.has_value() && font.GetGlyphMetrics(*codePoint, metrics);
}
