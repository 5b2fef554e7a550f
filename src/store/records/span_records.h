#pragma once
// Symbols made of several records.
//
// - Start and "-" end (ties, slurs, trill lines, hairpins, repeat endings):
//   both have a full header and box and carry the same pair id at 16.
// - Start and "^" parts (pedal, octave, sforzando, ritardando, accelerando and
//   crescendo lines): the start carries a group id at 16 and the number of
//   records of the group at 18; each part has only the 8-byte header, then its
//   x distance from the start's box left, the group id and its part index.
// - Start and "~" parts (beam and tuplet groups): the start carries a group id
//   at 16; each part has the 8-byte header, the group id at 8 and its part
//   index at 11.

#include "store/vov_object.h"

#include <cstdint>

#pragma pack(push, 1)

// Header of a "~" or "^" part: no box.
struct PartRecordHeader {
    char m_szTag[4];
    std::uint8_t m_bSize;
    std::uint8_t m_bFlags;
    std::int16_t m_nAnchorDx;
};
static_assert(sizeof(PartRecordHeader) == 8);

// "tieb", "tie-", "slur", "slu-", 42 bytes.
//   16 word pair id; 18 value given when made; 19 (slurs) playback default
//   20 int16 voice of the covered notes or -1
//   22, 30 two SRect of curve geometry; 38, 40 geometry words
struct CurveRecord {
    VovObject m_Header;
    std::uint16_t m_wId;
    std::uint8_t m_bValue;
    std::uint8_t m_bPlayback;
    std::int16_t m_nVoice;
    SRect m_rcCurve1;
    SRect m_rcCurve2;
    std::uint16_t m_wGeometry1;
    std::uint16_t m_wGeometry2;
};
static_assert(sizeof(CurveRecord) == 42);

// "tril", "tri-", "dyna", "dyn-", 22 bytes.
//   16 word pair id; 18 value (hairpins: 1 crescendo, 2 decrescendo)
//   19 playback default; 20 int16 voice of the covered notes or -1
struct LineRecord {
    VovObject m_Header;
    std::uint16_t m_wId;
    std::uint8_t m_bValue;
    std::uint8_t m_bPlayback;
    std::int16_t m_nVoice;
};
static_assert(sizeof(LineRecord) == 22);

// "rept", "rep-", 20 bytes: 16 word pair id; 18 value; 19 kept.
struct RepeatEndingRecord {
    VovObject m_Header;
    std::uint16_t m_wId;
    std::uint8_t m_bValue;
    std::uint8_t m_bKept;
};
static_assert(sizeof(RepeatEndingRecord) == 20);

// "beam", 24 bytes: 16 int16 group id; 18 stems in the group; 19 kept;
// 20, 22 words kept. Box: from the first stem to the last.
struct BeamRecord {
    VovObject m_Header;
    std::int16_t m_nId;
    std::uint8_t m_bStems;
    std::uint8_t m_bKept;
    std::uint16_t m_wKept20;
    std::uint16_t m_wKept22;
};
static_assert(sizeof(BeamRecord) == 24);

// "bea~", 12 bytes: 8 int16 group id; 10 stems; 11 part index.
struct BeamPartRecord {
    PartRecordHeader m_Header;
    std::int16_t m_nId;
    std::uint8_t m_bStems;
    std::uint8_t m_bPart;
};
static_assert(sizeof(BeamPartRecord) == 12);

// "tupl", 30 bytes: 16 int16 group id; 18 member stems; 19 kept;
// 20, 22 int16 zero when made; 24, 25 the tuplet ratio; 26..29 zero when made.
// Box: the bracket.
struct TupletRecord {
    VovObject m_Header;
    std::int16_t m_nId;
    std::uint8_t m_bMembers;
    std::uint8_t m_bKept;
    std::int16_t m_nValue20;
    std::int16_t m_nValue22;
    std::uint8_t m_abRatio[2];
    std::uint8_t m_abZero[4];
};
static_assert(sizeof(TupletRecord) == 30);

// "tup~", 16 bytes: 8 int16 group id; 10 members; 11 part index;
// 12, 13 the ratio; 14, 15 zero.
struct TupletPartRecord {
    PartRecordHeader m_Header;
    std::int16_t m_nId;
    std::uint8_t m_bMembers;
    std::uint8_t m_bPart;
    std::uint8_t m_abRatio[2];
    std::uint8_t m_abZero[2];
};
static_assert(sizeof(TupletPartRecord) == 16);

// "pedd", 22 bytes: 16 word group id; 18 word records in the group;
// 20 pedal style (16 = editable in place); 21 kept.
struct PedalLineRecord {
    VovObject m_Header;
    std::uint16_t m_wId;
    std::uint16_t m_wRecords;
    std::uint8_t m_bStyle;
    std::uint8_t m_bKept;
};
static_assert(sizeof(PedalLineRecord) == 22);

// "ped^", 16 bytes: 8 int16 x distance from the start; 10 word group id;
// 12 word part index; 14 style; 15 kept.
struct PedalPartRecord {
    PartRecordHeader m_Header;
    std::int16_t m_nDx;
    std::uint16_t m_wId;
    std::uint16_t m_wPart;
    std::uint8_t m_bStyle;
    std::uint8_t m_bKept;
};
static_assert(sizeof(PedalPartRecord) == 16);

// "all8", "sfzd", "ritt", "acct", "cres", 26 bytes: 16 word group id;
// 18 word records in the group; 20 word variant; 22 int16 a value from a
// table by kind; 24 int16 -1 or the value given when made.
struct ExtenderLineRecord {
    VovObject m_Header;
    std::uint16_t m_wId;
    std::uint16_t m_wRecords;
    std::uint16_t m_wVariant;
    std::int16_t m_nTableValue;
    std::int16_t m_nGivenValue;
};
static_assert(sizeof(ExtenderLineRecord) == 26);

// "all^", "sfz^", "rit^", "acc^", "cre^", 20 bytes: 8 int16 x distance from
// the start; 10 word group id; 12 word part index; 14 word variant;
// 16 int16 value from the table; 18 int16 -1 or the given value.
struct ExtenderPartRecord {
    PartRecordHeader m_Header;
    std::int16_t m_nDx;
    std::uint16_t m_wId;
    std::uint16_t m_wPart;
    std::uint16_t m_wVariant;
    std::int16_t m_nTableValue;
    std::int16_t m_nGivenValue;
};
static_assert(sizeof(ExtenderPartRecord) == 20);

#pragma pack(pop)
