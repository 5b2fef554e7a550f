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

#include <cstddef>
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

// A control point of a curve, stave-relative.
struct CurvePoint {
    std::int16_t x;
    std::int16_t y;
};
static_assert(sizeof(CurvePoint) == 4);

// "tieb", "tie-", "slur", "slu-", 42 bytes.
//   16 word pair id; 18 value given when made; 19 (slurs) playback default
//   20 int16 voice of the covered notes or -1
//   22 the curve's four control points, 4 bytes each (x, y)
//   38, 40 geometry words
struct CurveRecord {
    VovObject m_Header;
    std::uint16_t m_wId;
    std::uint8_t m_bValue;
    std::uint8_t m_bPlayback;
    std::int16_t m_nVoice;
    CurvePoint m_aPoints[4];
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

// "beam", 24 bytes. Box: from the first stem to the last.
//   16 int16 group id; 18 stems in the group
//   19 low nibble: beam lines of the group; bits 4-5: slope (0x20 rising)
//   20, 22 int16 the beam line's heights at its left and right ends, once
//          laid out (0 and 0 until then, -1 for a height of 0)
struct BeamRecord {
    VovObject m_Header;
    std::int16_t m_nId;
    std::uint8_t m_bStems;
    std::uint8_t m_bLines;
    std::int16_t m_nLeftHeight;
    std::int16_t m_nRightHeight;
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

// "tupl", 30 bytes. Box: the bracket.
//   16 int16 group id; 18 member stems; 19 bit 5: the bracket rises to the right
//   20, 22 int16 the bracket's heights at its ends, as a beam's (zero when made)
//   24, 25 the tuplet ratio; 26..28 zero when made
//   29 bit 7: the bracket lies below; low 7 bits: its level among overlapping tuplets
struct TupletRecord {
    VovObject m_Header;
    std::int16_t m_nId;
    std::uint8_t m_bMembers;
    std::uint8_t m_bShape;
    std::int16_t m_nLeftHeight;
    std::int16_t m_nRightHeight;
    std::uint8_t m_abRatio[2];
    std::uint8_t m_abZero[3];
    std::uint8_t m_bLevel;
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
static_assert(offsetof(TupletPartRecord, m_bPart) == offsetof(BeamPartRecord, m_bPart));
static_assert(offsetof(TupletRecord, m_nId) == offsetof(BeamRecord, m_nId));
static_assert(offsetof(TupletRecord, m_bMembers) == offsetof(BeamRecord, m_bStems));
static_assert(offsetof(TupletPartRecord, m_nId) == offsetof(BeamPartRecord, m_nId));
static_assert(offsetof(TupletPartRecord, m_bMembers) == offsetof(BeamPartRecord, m_bStems));
// A tuplet keeps its id, member count, slope and its line's heights where a
// beam does, and its parts theirs where a beam's parts do.
static_assert(offsetof(TupletRecord, m_bShape) == offsetof(BeamRecord, m_bLines));
static_assert(offsetof(TupletRecord, m_nLeftHeight) == offsetof(BeamRecord, m_nLeftHeight));
static_assert(offsetof(TupletRecord, m_nRightHeight) == offsetof(BeamRecord, m_nRightHeight));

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

// What every start of a "^" group (a "pedd" or an extender line) begins its
// body with, and every "^" part its own: the views for code that handles
// any of these groups.
struct LineGroupStartRecord {
    VovObject m_Header;
    std::uint16_t m_wId;
    std::uint16_t m_wRecords;
};
static_assert(sizeof(LineGroupStartRecord) == 20);
struct LineGroupPartRecord {
    PartRecordHeader m_Header;
    std::int16_t m_nDx;
    std::uint16_t m_wId;
    std::uint16_t m_wPart;
};
static_assert(sizeof(LineGroupPartRecord) == 14);
static_assert(offsetof(PedalLineRecord, m_wRecords) == offsetof(LineGroupStartRecord, m_wRecords));
static_assert(offsetof(ExtenderLineRecord, m_wRecords) ==
              offsetof(LineGroupStartRecord, m_wRecords));
static_assert(offsetof(PedalPartRecord, m_wPart) == offsetof(LineGroupPartRecord, m_wPart));
static_assert(offsetof(ExtenderPartRecord, m_wPart) == offsetof(LineGroupPartRecord, m_wPart));

#pragma pack(pop)
