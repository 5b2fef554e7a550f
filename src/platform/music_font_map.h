#pragma once
// The music font as the drawing code sees it: the notation's glyphs come
// from a SMuFL font (Bravura).
//
// Drawing code names glyphs by the characters of the font family the notation
// was first drawn with. Each such character is drawn as one SMuFL glyph, or,
// where SMuFL has no single glyph for it (parenthesised accidentals, a trill
// with an accidental, the multi-measure rest, the boxed rehearsal marks), as
// a few glyphs or a boxed text composed here (MusicCharacter). IMusicFont
// answers the size of a glyph at a pixel size; music_font.h opens the font
// file itself.
//
// Sizes follow SMuFL: a staff space is a quarter of the em. Offsets below are
// in thousandths of a staff space, y upwards from the baseline.

#include <cstdint>
#include <optional>
#include <span>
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

// One glyph of a legacy character: a SMuFL glyph (or one of the font's own
// variants for small staves) by name and code point, its origin at (x, y)
// from the character's origin, drawn at `scale` percent of the font's size.
struct MusicGlyphPart {
    const char* name;
    char32_t codePoint;
    std::int16_t x;
    std::int16_t y;
    std::uint8_t scale;
};

// A character of the legacy music font: its glyphs (the first `partCount`
// of `parts`), or, for a rehearsal mark, a short text in a square frame.
struct MusicCharacter {
    unsigned char character;
    MusicGlyphPart parts[4];
    const char* boxedText;

    int PartCount() const;
};

// The frame of a rehearsal mark: its side and the thickness of its line, in
// thousandths of a staff space; its text is set in the bold serif face, at
// kBoxedTextScale percent of the em.
inline constexpr int kBoxedMarkSide = 2640;
inline constexpr int kBoxedMarkLine = 160;
inline constexpr int kBoxedTextScale = 50;
inline constexpr const char* kBoxedTextFace = "Times New Roman";

// The character's glyphs; null for a character no drawing uses.
const MusicCharacter* FindMusicCharacter(unsigned char character);
// Every character of the table, in character order.
std::span<const MusicCharacter> MusicCharacters();

// The family name the score texts give the music font (string 48).
inline constexpr const char* kLegacyMusicFontFamily = "Lirano";

// The face name of the installed music font, which the legacy family name
// stands for when a font is made: "Bravura" until start-up, having loaded the
// font, says otherwise.
const std::string& MusicFontFaceName();
void SetMusicFontFaceName(std::string face);

// The SMuFL code point of a character drawn as one glyph at its own size;
// nothing for a composed character and for one no drawing uses.
std::optional<char32_t> MusicFontCodePoint(unsigned char character);

// The characters the table maps, for checks over the whole table.
std::string MappedMusicFontCharacters();

} // namespace platform
