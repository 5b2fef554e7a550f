#include "platform/music_font.h"
#include "store/glyph_metrics.h"

#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>

namespace
{

// The SMuFL glyph names of the characters the drawing code uses.
const std::map<char, std::string> kGlyphNames = {
    {'o', "gClef"},           {'p', "fClef"},          {'q', "cClef"},
    {'r', "accidentalSharp"}, {'t', "accidentalFlat"}, {'.', "clef8"},
};

// The code point that the SMuFL metadata gives a glyph name; 0 when absent.
char32_t codePointFromMetadata(const std::string& json, const std::string& name)
{
    const std::size_t entry = json.find("\"" + name + "\":");
    if (entry == std::string::npos)
        return 0;
    const std::string key = "\"codepoint\": \"U+";
    const std::size_t at = json.find(key, entry);
    if (at == std::string::npos || at > json.find('}', entry))
        return 0;
    return static_cast<char32_t>(std::stoul(json.substr(at + key.size(), 6), nullptr, 16));
}

} // namespace

TEST(GlyphMetrics, EveryMappedCharacterIsTheNamedGlyph)
{
    std::ifstream file(ORVANTA_FIXTURES_DIR "/smufl/glyphnames.json");
    if (!file)
        FAIL() << "the SMuFL test data is missing (tests/data/smufl)";
    std::stringstream json;
    json << file.rdbuf();
    // The whole table is checked by name in the geometry tests.
    for (const auto& [c, name] : kGlyphNames)
        EXPECT_EQ(platform::MusicFontCodePoint(static_cast<unsigned char>(c)),
                  codePointFromMetadata(json.str(), name))
            << name;
}

TEST(GlyphMetrics, EveryMappedCharacterHasABoxInTheRealFont)
{
    const auto font = platform::OpenMusicFont(platform::MusicFontPath(), 100);
    ASSERT_NE(font, nullptr) << "the music font is installed by tools/setup";
    // Composed characters have no one glyph; the device context draws them.
    for (char c : platform::MappedMusicFontCharacters()) {
        if (!platform::MusicFontCodePoint(static_cast<unsigned char>(c)))
            continue;
        platform::GlyphMetrics metrics;
        ASSERT_TRUE(GetGlyphMetrics(*font, static_cast<unsigned char>(c), metrics)) << c;
        EXPECT_GT(metrics.m_nBlackBoxX, 0) << c;
        EXPECT_GT(metrics.m_nBlackBoxY, 0) << c;
    }
    platform::GlyphMetrics treble;
    platform::GlyphMetrics sharp;
    GetGlyphMetrics(*font, 'o', treble);
    GetGlyphMetrics(*font, 'r', sharp);
    // At a 100-pixel em a staff space is 25 pixels: a treble clef spans about
    // seven of them, a sharp about three.
    EXPECT_NEAR(treble.m_nBlackBoxY, 7 * 25, 25);
    EXPECT_NEAR(sharp.m_nBlackBoxY, 3 * 25, 15);
}

TEST(GlyphMetrics, UnmappedCharactersAndMissingFontsFail)
{
    const auto font = platform::OpenMusicFont(platform::MusicFontPath(), 40);
    ASSERT_NE(font, nullptr);
    platform::GlyphMetrics metrics;
    EXPECT_FALSE(GetGlyphMetrics(*font, 'Z', metrics));
    EXPECT_EQ(platform::OpenMusicFont("/no/such/font.otf", 40), nullptr);
    EXPECT_EQ(platform::OpenMusicFont(platform::MusicFontPath(), 0), nullptr);
}
