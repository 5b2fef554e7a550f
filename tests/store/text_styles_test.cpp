/*
 * Checks the default text styles byte by byte and the life of the global table. A style is 132
 * bytes: a name, the font description from byte 64 and a colour from byte 124. The table takes the
 * lyric colour from the global voice colours when it is built, so a test that changes a colour or
 * the global table must put it back.
 */
#include "store/text_styles.h"
#include "store/voice_colours.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace
{

// The 132 bytes of a style as written by hand from its field table.
std::vector<std::uint8_t> styleBytes(const char* name, std::int32_t height, std::int32_t weight,
                                     std::uint8_t italic, const char* face, std::uint32_t colour)
{
    // The vector starts as zeros, so the rest of both name fields and the unset font bytes are
    // expected to be zero too.
    std::vector<std::uint8_t> bytes(132);
    std::memcpy(bytes.data(), name, std::strlen(name));
    auto put32 = [&](int at, std::uint32_t v) {
        // Writes the lowest byte first: -16 becomes F0 FF FF FF.
        for (int i = 0; i < 4; ++i)
            bytes[static_cast<std::size_t>(at + i)] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    put32(64, static_cast<std::uint32_t>(height));
    put32(64 + 16, static_cast<std::uint32_t>(weight));
    bytes[64 + 20] = italic;
    bytes[64 + 23] = 1; // character set
    std::memcpy(bytes.data() + 64 + 28, face, std::strlen(face));
    put32(124, colour);
    return bytes;
}

} // namespace

TEST(TextStyles, TheFiveDefaultsByteForByte)
{
    const CTextStyleTable table;
    ASSERT_EQ(table.GetCount(), 5);
    const std::vector<std::uint8_t> expected[] = {
        styleBytes(" Default", -16, 0, 0, "Times New Roman", 0),
        styleBytes(" Lyric", -13, 0, 0, "Times New Roman", 0), // voice 1: black
        styleBytes(" Title (header)", -29, 700, 0, "Times New Roman", 0),
        styleBytes(" Composer name (header)", -21, 0, 1, "Arial", 0),
        styleBytes(" Instrument name", -14, 700, 1, "Times New Roman", 0),
    };
    for (int i = 0; i < 5; ++i) {
        const auto* actual = reinterpret_cast<const std::uint8_t*>(table.GetAt(i));
        for (int b = 0; b < 132; ++b)
            ASSERT_EQ(actual[b], expected[i][static_cast<std::size_t>(b)])
                << "style " << i << " byte " << b;
    }
    EXPECT_EQ(table.GetAt(5), nullptr);
    EXPECT_EQ(table.GetAt(-1), nullptr);
}

TEST(TextStyles, TheLyricStyleTakesTheSecondVoiceColour)
{
    // The voice colours are global; unless the entry is restored, later tests would build tables
    // with this lyric colour.
    const std::uint32_t saved = g_VoiceColours[1];
    g_VoiceColours[1] = 0x123456;
    EXPECT_EQ(CTextStyleTable().GetAt(1)->m_dwColour, 0x123456u);
    g_VoiceColours[1] = saved;
}

// The second colour is voice 1's (the colour of all voices comes first), so
// the lyrics of a new score are black like its notes.
TEST(TextStyles, NewScoresHaveBlackLyrics)
{
    EXPECT_EQ(g_VoiceColours[kVoiceColourAll], 0x000000u);
    EXPECT_EQ(CTextStyleTable().GetAt(1)->m_dwColour, 0x000000u);
    EXPECT_EQ(g_VoiceColours[2], 0x0000FFu) << "voice 2 is red";
}

TEST(TextStyles, TheGlobalTableComesAndGoesOnce)
{
    ASSERT_NE(g_pTextStyles, nullptr) << "start-up makes the table";
    // The table exists already; this second call must still leave one with five styles.
    CreateTextStyles();
    ASSERT_NE(g_pTextStyles, nullptr);
    EXPECT_EQ(g_pTextStyles->GetCount(), 5);
    DestroyTextStyles();
    EXPECT_EQ(g_pTextStyles, nullptr);
    DestroyTextStyles(); // nothing left to delete
    EXPECT_EQ(g_pTextStyles, nullptr);
    // Makes the table again, since tests later in the same process may expect the one from
    // start-up.
    CreateTextStyles();
}
