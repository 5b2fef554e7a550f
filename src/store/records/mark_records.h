#pragma once
// Single-record marks: dynamics, tempo, repeats, small marks, free texts and
// guitar chord diagrams. "stdr" is a bare 16-byte header.

#include "store/vov_object.h"

#include <cstdint>

#pragma pack(push, 1)

// "dyns", 18 bytes: 16 dynamic mark code; 17 MIDI velocity of the mark.
struct DynamicRecord {
    VovObject m_Header;
    std::uint8_t m_bMark;
    std::uint8_t m_bVelocity;
};
static_assert(sizeof(DynamicRecord) == 18);

// "temp", 22 bytes: 16 tempo word code 1..8; 17 kept; 18 int32 beats per minute.
struct TempoWordRecord {
    VovObject m_Header;
    std::uint8_t m_bWord;
    std::uint8_t m_bKept;
    std::int32_t m_nBpm;
};
static_assert(sizeof(TempoWordRecord) == 22);

// "temk", 20 bytes: 16 note value code (0 reads as 4); 17 low nibble dots;
// 18 word tempo in that note value per minute (0 reads as 120).
struct MetronomeRecord {
    VovObject m_Header;
    std::uint8_t m_bValue;
    std::uint8_t m_bDots;
    std::uint16_t m_wTempo;
};
static_assert(sizeof(MetronomeRecord) == 20);

// The beat as one word, as the note value functions take it: the value code
// in the low byte, the dots in the high byte.
inline int BeatWordOf(const MetronomeRecord& mark)
{
    return mark.m_bValue | (mark.m_bDots << 8);
}

// "repe", "pedl", "fing", "bowg", "brth", 18 bytes: 16 the mark's variant
// (for "fing" the finger number 1..20); 17 kept.
struct SmallMarkRecord {
    VovObject m_Header;
    std::uint8_t m_bValue;
    std::uint8_t m_bKept;
};
static_assert(sizeof(SmallMarkRecord) == 18);

// "text", 20 bytes: 16 int16 index in the stave's text table (<= 0 none);
// 18 word layout flags, zero when inserted: bit 0 the box's top still holds
// the baseline (a new or re-fitted text), bit 1 the box grows upward from
// its bottom; the view clears each once it has measured the text.
struct TextRecord {
    VovObject m_Header;
    std::int16_t m_nText;
    std::uint16_t m_wFlags;
};
static_assert(sizeof(TextRecord) == 20);

// "guch", 72 bytes: a guitar chord diagram. The store only allocates and
// copies it; the chord library gives the fields their meaning.
//   16, 17  bytes
//   18      4 characters
//   22      6 characters
//   28      10 characters
//   38      high nibble: number of 16-bit values from 40
//   39      byte
//   40      up to 16 16-bit values
struct ChordDiagramRecord {
    VovObject m_Header;
    std::uint8_t m_bByte16;
    std::uint8_t m_bByte17;
    char m_szText4[4];
    char m_szText6[6];
    char m_szText10[10];
    std::uint8_t m_bCount;
    std::uint8_t m_bByte39;
    std::uint16_t m_awValues[16];
};
static_assert(sizeof(ChordDiagramRecord) == 72);

inline int ChordDiagramValueCount(const ChordDiagramRecord& r)
{
    return r.m_bCount >> 4;
}

#pragma pack(pop)
