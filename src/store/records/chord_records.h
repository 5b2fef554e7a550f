#pragma once
// Records of a chord group: the chord ("vrte", or "grcn" for a grace chord),
// an optional arpeggio, then per stem a "stem" with its attachments and its
// note heads ("not~"), each head followed by its own tie records.

#include "store/vov_object.h"

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)

// "vrte" and "grcn", 24 bytes.
//   16 byte   number of stems (low nibble)
//   17 byte   kept
//   18 int32  time of the chord from the start of its measure
//   22 int16  index of the chord's lyric in the stave's text table; <= 0 none
struct ChordRecord {
    VovObject m_Header;
    std::uint8_t m_bStems;
    std::uint8_t m_bKept;
    std::int32_t m_nTime;
    std::int16_t m_nLyric;
};
static_assert(sizeof(ChordRecord) == 24);

// "stem", 36 bytes; a stem with no note heads is a rest.
//   16 note value code; bit 7 = multi-measure rest of (low 7 bits) measures
//   17 low nibble: dots
//   18 bit 0 flagged, bit 1 beamed, bit 2 down, bit 3 up; high nibble: heads
//   19 low 6 bits: voice 0..3; bit 6: percussion notes
//   20 beams toward the next stem (low nibble) and the previous (high nibble)
//   21 articulations in bit pairs: 4-5 tenuto, 6-7 staccato, 2-3 accent,
//      0-1 soft accent (upper bit present, lower bit placed below)
//   22 bits 6-7 mordent; 23 bits 6-7 inverted mordent; 24 turn (7 present, 6 below)
//   25 bits 0-1 fermata (1 present, 0 below), bit 7 down bow, bit 6 up bow
//   26 low nibble: tremolo strokes 1..4
//   27 bit 7: the stem belongs to its chord's arpeggio
//   28 glissando link: 0x80 starts here, 0xC0 ends here, 0 none
//   29 bit 3: the beam lies on the other side
//   30 kept
//   31 beam across the barline: low nibble to the next stem, high from the previous
//   32..35 playback amounts of staccato, tenuto, fermata and accent
struct StemRecord {
    VovObject m_Header;
    std::uint8_t m_bValue;
    std::uint8_t m_bDots;
    std::uint8_t m_bShape;
    std::uint8_t m_bVoice;
    std::uint8_t m_bBeams;
    std::uint8_t m_bArticulations;
    std::uint8_t m_bMordent;
    std::uint8_t m_bInvertedMordent;
    std::uint8_t m_bTurn;
    std::uint8_t m_bFermataBowing;
    std::uint8_t m_bTremolo;
    std::uint8_t m_bArpeggio;
    std::uint8_t m_bGlissando;
    std::uint8_t m_bBeamSide;
    std::uint8_t m_bKept;
    std::uint8_t m_bBeamAcrossBarline;
    std::uint8_t m_abPlayback[4];
};
static_assert(sizeof(StemRecord) == 36);

inline constexpr std::uint8_t kStemFlagged = 0x01;
inline constexpr std::uint8_t kStemBeamed = 0x02;
inline constexpr std::uint8_t kStemDown = 0x04;
inline constexpr std::uint8_t kStemUp = 0x08;

inline int StemNoteCount(const StemRecord& stem)
{
    return stem.m_bShape >> 4;
}

// "not~", 18 bytes, no box.
//   8  kept
//   9  staff position in half spaces (128 bottom line, 136 top line)
//   10 bit 7 head right of the stem line, bit 6 left; bit 4 drawn in the stave
//      below (position - 64), bit 5 above (+ 64); low nibble: dot offset
//   11 tie marks: high nibble a tie start follows, low nibble a tie end follows
//   12 accidental: 0x80 sharp, 0xC0 double sharp, 0x20 flat, 0x30 double flat,
//      0x08 natural; bit 2 in parentheses
//   13 copy of the velocity (not stored in files); 14 velocity
//   15 bit 0: sound this note when it is inserted
//   16 word kept
struct NoteRecord {
    char m_szTag[4];
    std::uint8_t m_bSize;
    std::uint8_t m_bFlags;
    std::int16_t m_nAnchorDx;
    std::uint8_t m_bKept;
    std::uint8_t m_bPosition;
    std::uint8_t m_bPlacement;
    std::uint8_t m_bTies;
    std::uint8_t m_bAccidental;
    std::uint8_t m_bVelocityCopy;
    std::uint8_t m_bVelocity;
    std::uint8_t m_bSoundOnInsert;
    std::uint16_t m_wKept;
};
static_assert(sizeof(NoteRecord) == 18);
static_assert(offsetof(NoteRecord, m_bPosition) == 9);

// The note is drawn on the stave below or above its own (byte 10, bits 4-5).
inline bool IsCrossStaffNote(const NoteRecord& note)
{
    constexpr std::uint8_t kOnNeighbourStave = 0x30;
    return (note.m_bPlacement & kOnNeighbourStave) != 0;
}

// "arpg", 24 bytes.
//   16 word id pairing the halves of an arpeggio across staves
//   18 first stave index; 19 last stave index (equal = one stave)
//   20 style; 21 bits 6-7 set by the clipboard code; 22 a default set when made
struct ArpeggioRecord {
    VovObject m_Header;
    std::uint16_t m_wId;
    std::uint8_t m_bFirstStave;
    std::uint8_t m_bLastStave;
    std::uint8_t m_bStyle;
    std::uint8_t m_bClipboard;
    std::uint8_t m_bDefault;
    std::uint8_t m_bKept;
};
static_assert(sizeof(ArpeggioRecord) == 24);

#pragma pack(pop)
