#pragma once
// What the conversion reads in a stem's value and shape bytes, named once
// for the files that collect, time and place stems.

#include <cstdint>

inline constexpr std::uint8_t kStemValueMask = 0x0F;        // byte 16: the note value code
inline constexpr std::uint8_t kStemMeasureCountBit = 0x80;  // byte 16: a multi-measure rest
inline constexpr std::uint8_t kStemMeasureCountMask = 0x7F; // byte 16: its measures
inline constexpr std::uint8_t kStemFirstHeadShape = 16;     // byte 18 below this: no heads, a rest
inline constexpr std::uint8_t kWholeNoteValue = 2;          // note value code of a whole note
inline constexpr std::uint8_t kBreveNoteValue = 1;          // note value code of a breve
inline constexpr std::uint8_t kStemDotsMask = 0x0F;         // byte 17: the dots
inline constexpr std::int64_t kLongNoteTicks = 1536; // note value code 0; code v lasts 1536 >> v
