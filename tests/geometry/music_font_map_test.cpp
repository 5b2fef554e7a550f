// The map of the legacy music font's characters to SMuFL glyphs, checked by
// name against the standard's glyph names (or, for the font's variants for
// small staves, against the font's own metadata) and against the font file.

#include "geometry/glyph_tables.h"
#include "platform/music_font_map.h"
#include "smufl_metadata.h"

#include <QRawFont>
#include <gtest/gtest.h>
#include <string>

TEST(MusicFontMap, EveryNameIsTheGlyphOfItsCodePoint)
{
    int parts = 0;
    for (const platform::MusicCharacter& entry : platform::MusicCharacters()) {
        for (int i = 0; i < entry.PartCount(); ++i) {
            const platform::MusicGlyphPart& part = entry.parts[i];
            const QString name = QString::fromLatin1(part.name);
            const std::optional<char32_t> expected = SmuflCodePoint(name);
            ASSERT_TRUE(expected.has_value()) << part.name << " is no SMuFL name";
            EXPECT_EQ(part.codePoint, *expected) << part.name;
            EXPECT_TRUE(SmuflBox(name).has_value()) << part.name << " has no box in the font";
            EXPECT_GT(part.scale, 0) << part.name;
            ++parts;
        }
        EXPECT_EQ(entry.PartCount() == 0, entry.boxedText != nullptr)
            << "character " << int(entry.character) << ": glyphs or a boxed text, not both";
    }
    EXPECT_GT(parts, 141);
}

TEST(MusicFontMap, EveryGlyphIsInTheFontFile)
{
    const QRawFont font(QString::fromUtf8(ORVANTA_MUSIC_FONT_FILE), 40);
    ASSERT_TRUE(font.isValid());
    for (const platform::MusicCharacter& entry : platform::MusicCharacters())
        for (int i = 0; i < entry.PartCount(); ++i)
            EXPECT_TRUE(font.supportsCharacter(static_cast<uint>(entry.parts[i].codePoint)))
                << entry.parts[i].name;
}

// Every character the glyph table draws, and those of the metronome marks
// and the brace, are mapped; nothing else is.
TEST(MusicFontMap, TheTableCoversTheNotationsCharacters)
{
    std::string wanted(reinterpret_cast<const char*>(g_GlyphChars));
    wanted += "@>"; // metronome marks: half and quarter note with their stems
    wanted += '\xC4'; // the brace of a system
    for (const char c : wanted)
        EXPECT_NE(platform::FindMusicCharacter(static_cast<unsigned char>(c)), nullptr)
            << "character " << int(static_cast<unsigned char>(c));
    EXPECT_EQ(platform::MusicCharacters().size(), wanted.size());
    EXPECT_EQ(platform::FindMusicCharacter('Z'), nullptr);
    EXPECT_EQ(platform::MusicFontCodePoint('o'), std::optional<char32_t>(0xE050));
    EXPECT_EQ(platform::MusicFontCodePoint(160), std::nullopt) << "a composed character";
}
