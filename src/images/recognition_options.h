#pragma once
// The options of one recognition run: a few fields of the "VOVDocument"
// settings block (setting id 3, "Settings\nVOVDocument\n0", 110 bytes; its
// default is the RCDATA resource 3). The program's block is g_VovDocBlock
// (platform/vov_document_block.h); these functions read and write only the
// options' own bytes of a block and leave every other byte as it is.
//
//   offset size field                   values                               default
//   0      40   (other settings)
//   40     1    voice mode of next run  4 = no voice limit (re-recognise);   3
//                                       the recognition dialogs write 0
//   41     1    text language           0 any, 1 English, 2 French, 3 Dutch  1
//   42     2    flag word, little-end.  bits below                           0x0484
//   44     2    (other settings)
//   46     1    join offset voices      0 never, 1..4 within 1/8, 1/4, 1/2,  0
//                                       3/4 of a note head
//   47     1    part linking            0 new parts on top, 1 at the bottom  0
//   48     1    fretboard strings       10, 8, 6, 5 or 4; 0 hides the choice 6
//   49     57   (other settings)
//   106    1    (third Note Properties percentage, not an option)
//   107    1    (other settings)
//   108    1    heavy beams             1 = heavy                            0
//   109    1    (other settings)

#include "platform/vov_document_block.h"

#include <cstdint>
#include <optional>
#include <span>

// Bits of the flag word.
inline constexpr std::uint16_t kRecPreview = 0x0001;    // preview the selected page
inline constexpr std::uint16_t kRecEndings = 0x0002;    // voltas
inline constexpr std::uint16_t kRecHymnal = 0x0008;     // hymnal note-head fonts
inline constexpr std::uint16_t kRecText = 0x0010;       // text
inline constexpr std::uint16_t kRecPedals = 0x0020;     // pedal marks
inline constexpr std::uint16_t kRecTriplets = 0x0080;   // triplets
inline constexpr std::uint16_t kRecBowings = 0x0100;    // bowing marks
inline constexpr std::uint16_t kRecImplied = 0x0200;    // implied triplets
inline constexpr std::uint16_t kRecUnify = 0x0400;      // unify signatures afterwards
inline constexpr std::uint16_t kRecLyricsLast = 0x0800; // lyrics under the last staff

// Voice mode that lifts the voice limit for the next run.
inline constexpr std::uint8_t kRecVoiceModeUnlimited = 4;

struct RecognitionOptions {
    std::uint8_t m_bVoiceMode = 3;
    std::uint8_t m_bTextLanguage = 1;
    // Triplets and unify on; bit 2, which no option uses, is set in the default too.
    std::uint16_t m_wFlags = 0x0484;
    std::uint8_t m_bJoinOffsetVoices = 0;
    std::uint8_t m_bPartLinking = 0;
    std::uint8_t m_bFretboardStrings = 6;
    std::uint8_t m_bHeavyBeams = 0;

    bool operator==(const RecognitionOptions&) const = default;
};

// The options held in a "VOVDocument" block; none when the block is shorter
// than the 110 bytes it must have.
std::optional<RecognitionOptions> DecodeRecognitionOptions(std::span<const std::uint8_t> block);

// Writes the options into their bytes of the block; false (and nothing
// written) when the block is shorter than 110 bytes.
bool EncodeRecognitionOptions(const RecognitionOptions& options, std::span<std::uint8_t> block);
