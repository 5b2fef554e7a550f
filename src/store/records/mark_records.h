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

// The 56-byte body of a guitar chord: the label and the fretboard diagram.
// The same bytes are one element of the chord library and one record of a
// ".GCL" file, so a chord moves between score and library by a copy.
struct GuitarChord {
    std::uint8_t m_bRoot;      // note code: bits 0-5 letter 1..7 = C..B, bit 6 sharp, bit 7 flat
    std::uint8_t m_bBass;      // note code; 0 = no bass note
    char m_szTonality[4];      // "M", "m" or as typed, NUL-terminated
    char m_szExtension[6];     // "7", "9", "13" ...
    char m_szAugmentation[10]; // "(b5)", "sus" ...
    std::uint8_t m_bGrid;      // high nibble strings, low nibble grid lines; 0 = no diagram
    std::uint8_t m_bPosition;  // bits 0-3 fret at the top (1 = open), bit 7 primary in a library
    // One mark word per string from the lowest: bits 0-3 row, 4-5 kind
    // (0x10 dot, 0x20 cross), bit 7 barre start, 8-11 barre row, 12-15
    // last string of the barre.
    std::uint16_t m_awStrings[16];
};
static_assert(sizeof(GuitarChord) == 56);

// "guch", 72 bytes: a guitar chord symbol.
struct ChordDiagramRecord {
    VovObject m_Header;
    GuitarChord m_Chord;
};
static_assert(sizeof(ChordDiagramRecord) == 72);

inline int ChordStringCount(const GuitarChord& c)
{
    return c.m_bGrid >> 4;
}

#pragma pack(pop)
