#pragma once
// Records that belong to the staff rather than to a chord: stave begin and
// end, clefs, key and time signatures, barlines.

#include "store/vov_object.h"

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// "sbeg" and "send", 18 bytes.
//   16 word  handle of the stave's begin or end event in the bound MIDI
//            document (not stored in files)
struct StaveEdgeRecord {
    VovObject m_Header;
    std::uint16_t m_wMidiHandle;
};
static_assert(sizeof(StaveEdgeRecord) == 18);

// "clef", 18 bytes.
//   16 clef code: low 7 bits name the clef, bit 7 marks a clef change
//   17 kept
struct ClefRecord {
    VovObject m_Header;
    std::uint8_t m_bClef;
    std::uint8_t m_bKept;
};
static_assert(sizeof(ClefRecord) == 18);

// "kysg", 24 bytes.
//   16 int16 x of insertion; 18 kind of the previous key (0 none)
//   19 naturals to print; 20 kind: 16 sharps, 1 flats; 21 accidentals 0..7
//   22 clef code in force; 23 kept
struct KeySignatureRecord {
    VovObject m_Header;
    std::int16_t m_nX;
    std::uint8_t m_bPreviousKind;
    std::uint8_t m_bNaturals;
    std::uint8_t m_bKind;
    std::uint8_t m_bCount;
    std::uint8_t m_bClef;
    std::uint8_t m_bKept;
};
static_assert(sizeof(KeySignatureRecord) == 24);

// "tmsg", 20 bytes; header flag bit 1 = hidden.
//   16 int16 x of insertion
//   18 numerator (0 = a symbol: with denominator 4 common time, with 2 cut
//      time; 0 and 0 custom); 19 denominator
struct TimeSignatureRecord {
    VovObject m_Header;
    std::int16_t m_nX;
    std::uint8_t m_bNumerator;
    std::uint8_t m_bDenominator;
};
static_assert(sizeof(TimeSignatureRecord) == 20);

// "barl", 32 bytes.
//   16 word  handle of the barline's MIDI event (not stored in files)
//   18 int16 x of the barline (stave-relative); the barlines of one system
//            column share it, and lookups of a barline by bar use it as key
//   20 int16 measure number (negative = not a counted measure start)
//   22 kind 129..146 (129 single, 131 double, 132 ending, 136 left repeat,
//      137 right repeat, 140 double repeat); 23 kept
//   24 repeat counts in its two nibbles; 25 a value passed on with them
//   26 int32 the measure's length in ticks (384 a whole note), written by
//            the score-to-MIDI conversion
//   30 its time signature's denominator; 31 its numerator
struct BarlineRecord {
    VovObject m_Header;
    std::uint16_t m_wMidiHandle;
    std::int16_t m_nX;
    std::int16_t m_nMeasure;
    std::uint8_t m_bKind;
    std::uint8_t m_bKept23;
    std::uint8_t m_bRepeats;
    std::uint8_t m_bRepeatValue;
    std::int32_t m_nMeasureTicks;
    std::uint8_t m_bMeasureDenominator;
    std::uint8_t m_bMeasureNumerator;
};
static_assert(sizeof(BarlineRecord) == 32);
static_assert(offsetof(BarlineRecord, m_nMeasureTicks) == 26);

#pragma pack(pop)
