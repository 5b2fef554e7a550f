#pragma once
// The music font: the notation's glyphs come from a SMuFL font (Bravura).
//
// Drawing code names glyphs by the characters of the font family the notation
// was first drawn with; MusicFontCodePoint maps each such character to the
// SMuFL code point of the same glyph. IMusicFont answers the size of a glyph
// at a pixel size; OpenMusicFont reads the font file itself.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform
{

// The black box of a glyph and where it sits, in pixels at the font's size;
// y grows upwards from the baseline.
struct GlyphMetrics {
    int m_nBlackBoxX = 0;
    int m_nBlackBoxY = 0;
    int m_nOriginX = 0;  // left of the black box from the pen position
    int m_nOriginY = 0;  // top of the black box above the baseline
    int m_nCellIncX = 0; // advance
    int m_nCellIncY = 0;
};

class IMusicFont
{
public:
    virtual ~IMusicFont() = default;
    // False when the font has no glyph for the code point.
    virtual bool GetGlyphMetrics(char32_t codePoint, GlyphMetrics& metrics) const = 0;
    virtual int PixelSize() const = 0;
};

// Opens the font file at a pixel size (the em height); nullptr when the file
// cannot be read as a font.
std::unique_ptr<IMusicFont> OpenMusicFont(const std::string& path, int pixelSize);

// The font file the program uses: $ORVANTA_MUSIC_FONT when set, else the file
// installed with the program.
std::string MusicFontPath();

// The SMuFL code point of a character of the legacy music font; nothing for
// a character no drawing uses.
std::optional<char32_t> MusicFontCodePoint(unsigned char character);

// The characters the table maps, for checks over the whole table.
std::string MappedMusicFontCharacters();

} // namespace platform
