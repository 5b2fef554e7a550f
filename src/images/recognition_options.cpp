/*
 * Copies the recognition options between a struct and fixed byte positions of the settings block,
 * one function for each direction. Both share one set of offsets, so encoding and then decoding
 * gives back an equal struct.
 */
#include "images/recognition_options.h"

namespace
{

constexpr int kVoiceMode = 40;
constexpr int kTextLanguage = 41;
// The low byte of a two-byte field; the high byte follows at 43.
constexpr int kFlags = 42;
constexpr int kJoinOffsetVoices = 46;
constexpr int kPartLinking = 47;
constexpr int kFretboardStrings = 48;
constexpr int kHeavyBeams = 108;

} // namespace

std::optional<RecognitionOptions> DecodeRecognitionOptions(std::span<const std::uint8_t> block)
{
    // Indexing a span is not bounds-checked, so this test must precede the reads, which reach byte
    // 108.
    if (block.size() < kVovDocumentBlockSize)
        return std::nullopt;
    RecognitionOptions options;
    options.m_bVoiceMode = block[kVoiceMode];
    options.m_bTextLanguage = block[kTextLanguage];
    // Assembled by shifts, so the host's byte order doesn't matter: 0x84, 0x04 gives 0x0484.
    options.m_wFlags = static_cast<std::uint16_t>(block[kFlags] | (block[kFlags + 1] << 8));
    options.m_bJoinOffsetVoices = block[kJoinOffsetVoices];
    options.m_bPartLinking = block[kPartLinking];
    options.m_bFretboardStrings = block[kFretboardStrings];
    options.m_bHeavyBeams = block[kHeavyBeams];
    return options;
}

bool EncodeRecognitionOptions(const RecognitionOptions& options, std::span<std::uint8_t> block)
{
    // Tested before the first write, so a refused block is never partly changed.
    if (block.size() < kVovDocumentBlockSize)
        return false;
    block[kVoiceMode] = options.m_bVoiceMode;
    block[kTextLanguage] = options.m_bTextLanguage;
    block[kFlags] = static_cast<std::uint8_t>(options.m_wFlags & 0xFF);
    block[kFlags + 1] = static_cast<std::uint8_t>(options.m_wFlags >> 8);
    block[kJoinOffsetVoices] = options.m_bJoinOffsetVoices;
    block[kPartLinking] = options.m_bPartLinking;
    block[kFretboardStrings] = options.m_bFretboardStrings;
    block[kHeavyBeams] = options.m_bHeavyBeams;
    return true;
}
