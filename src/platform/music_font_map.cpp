#include "music_font.h"

#include <array>

namespace platform
{
namespace
{

struct CharacterGlyph {
    unsigned char character;
    char32_t codePoint;
};

// Legacy character -> SMuFL code point (glyph name in the comment).
constexpr std::array<CharacterGlyph, 6> kCharacterGlyphs{{
    {'o', 0xE050}, // gClef
    {'p', 0xE062}, // fClef
    {'q', 0xE05C}, // cClef
    {'r', 0xE262}, // accidentalSharp
    {'t', 0xE260}, // accidentalFlat
    {'.', 0xE07D}, // clef8: the small eight of the octave clefs
}};

} // namespace

std::optional<char32_t> MusicFontCodePoint(unsigned char character)
{
    for (const CharacterGlyph& glyph : kCharacterGlyphs)
        if (glyph.character == character)
            return glyph.codePoint;
    return std::nullopt;
}

std::string MappedMusicFontCharacters()
{
    std::string characters;
    for (const CharacterGlyph& glyph : kCharacterGlyphs)
        characters += static_cast<char>(glyph.character);
    return characters;
}

} // namespace platform
