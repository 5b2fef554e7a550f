/*
 * Pins how the recognition options are packed into the settings block: which bytes they take, what
 * the built-in block decodes to, and what happens to a block that is too short. The tests start
 * from the default resource or a filled array, pass it to the decoder or encoder, and compare the
 * struct as well as the raw bytes, since other settings share the block.
 */
#include "images/recognition_options.h"
#include "platform/resource_blob.h"

#include <array>
#include <gtest/gtest.h>
#include <vector>

namespace
{

// The built-in default of the "VOVDocument" block, as the settings store
// falls back to it; every byte but the options' belongs to other settings.
std::vector<std::uint8_t> defaultBlock()
{
    // The blob is local, so its bytes are copied into a vector that the caller owns and may
    // change.
    const platform::CResourceBlob blob(kVovDocumentSettingId);
    return {blob.Bytes().begin(), blob.Bytes().end()};
}

} // namespace

TEST(ImageRecognitionOptions, TheDefaultBlockDecodesToTheDefaults)
{
    const std::vector<std::uint8_t> block = defaultBlock();
    ASSERT_EQ(block.size(), static_cast<std::size_t>(kVovDocumentBlockSize));
    const std::optional<RecognitionOptions> options = DecodeRecognitionOptions(block);
    ASSERT_TRUE(options);
    // Ties the struct's own initialisers to the resource; the literals below catch a change made
    // to both alike.
    EXPECT_EQ(*options, RecognitionOptions{});
    EXPECT_EQ(options->m_bVoiceMode, 3);
    EXPECT_EQ(options->m_bTextLanguage, 1);
    EXPECT_EQ(options->m_wFlags, 0x0484);
    EXPECT_EQ(options->m_bJoinOffsetVoices, 0);
    EXPECT_EQ(options->m_bPartLinking, 0);
    EXPECT_EQ(options->m_bFretboardStrings, 6);
    EXPECT_EQ(options->m_bHeavyBeams, 0);

    struct Row {
        const char* name;
        std::uint16_t bit;
        bool on;
    };
    const Row rows[] = {
        {"triplets", kRecTriplets, true}, {"unify afterwards", kRecUnify, true},
        {"endings", kRecEndings, false},  {"text", kRecText, false},
        {"pedals", kRecPedals, false},    {"bowings", kRecBowings, false},
        {"implied", kRecImplied, false},  {"hymnal fonts", kRecHymnal, false},
        {"preview", kRecPreview, false},  {"lyrics under the last staff", kRecLyricsLast, false},
    };
    for (const Row& row : rows)
        EXPECT_EQ((options->m_wFlags & row.bit) != 0, row.on) << row.name;
}

TEST(ImageRecognitionOptions, WritingTouchesOnlyTheOptionsBytes)
{
    const std::vector<std::uint8_t> before = defaultBlock();
    std::vector<std::uint8_t> block = before;
    RecognitionOptions options;
    options.m_bVoiceMode = kRecVoiceModeUnlimited;
    options.m_bTextLanguage = 3;
    options.m_wFlags = kRecEndings | kRecText | kRecLyricsLast | kRecUnify;
    options.m_bJoinOffsetVoices = 4;
    options.m_bPartLinking = 1;
    options.m_bFretboardStrings = 10;
    options.m_bHeavyBeams = 1;
    ASSERT_TRUE(EncodeRecognitionOptions(options, block));

    // The flag word covers two bytes. A round trip alone would also pass if encoder and decoder
    // both swapped them, so the stored bytes are checked directly.
    EXPECT_EQ(block[42], 0x12);
    EXPECT_EQ(block[43], 0x0C);
    EXPECT_EQ(block[108], 1);
    for (std::size_t i = 0; i < block.size(); ++i) {
        // Bytes 44 and 45 lie between the options but belong to other settings.
        const bool option = (i >= 40 && i <= 43) || (i >= 46 && i <= 48) || i == 108;
        if (!option) {
            EXPECT_EQ(block[i], before[i]) << "byte " << i << " belongs to another setting";
        }
    }
    EXPECT_EQ(DecodeRecognitionOptions(block), options);
}

TEST(ImageRecognitionOptions, ABlockTooShortIsNotRead)
{
    std::array<std::uint8_t, kVovDocumentBlockSize - 1> shortBlock{};
    // None of the default options' bytes equals 0x55, so even a single stray write would show.
    shortBlock.fill(0x55);
    EXPECT_FALSE(DecodeRecognitionOptions(shortBlock));
    EXPECT_FALSE(EncodeRecognitionOptions(RecognitionOptions{}, shortBlock));
    for (std::uint8_t byte : shortBlock)
        EXPECT_EQ(byte, 0x55);
}
