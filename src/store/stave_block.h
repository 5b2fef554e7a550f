#pragma once
// The Stave block: the notation of one staff of one system.
//
// Stave blocks are copied byte for byte into undo snapshots and temporary
// files, so the layout is fixed. Values are 16-bit, in machine order.
//
//   offset size field
//   0      1    byte kept in files
//   1      1    byte kept in files
//   2      2    free bytes its file gave it beyond these (memory only)
//   4      2    left indent of the staff within its system (memory only)
//   6      2    right indent (memory only)
//   8      8    staff rectangle (SRect), page coordinates
//   16     2    unnamed word kept in files
//   18     2    band counter
//   20     2    band base (a multiple of 1024)
//   22     8    stem counters of voices 0..3
//   30     2    from-above count: notes of the stave above drawn here
//   32     2    from-below count: notes of the stave below drawn here
//   34     2    size of the block in bytes
//   36     2    free bytes
//   38     2    used bytes of the object stream
//   40     2    offset of the last object (the stave-end object "send")
//   42     2    length of the text table at the end of the block
//   44     used the object stream; then free space; then the text table
//
// Invariant: size = 44 + used + free + text table length, and the stream runs
// from the "sbeg" object at offset 0 to the "send" object at the last offset.
// A block is at least kMinStaveBlockSize bytes; files give each at least
// kNewStaveBlockSize.
//
// A stave read from its file is kept tight, with only kTightStaveFree free
// bytes: a score's blocks would otherwise hold about 40 % more than its
// file, all written when it is read. The free bytes the file gave it are kept in the word at
// offset 2 and given back by the writer, so that a stave read and written
// unchanged is written as it was read. It grows as any full stave does when
// records or texts come, and a grown block is written at its own size.

#include "store/srect.h"

#include <cstddef>
#include <cstdint>

struct StaveHeader {
    std::uint8_t m_abKept[2];
    std::uint16_t m_nFileFree;
    std::int16_t m_nLeftIndent;
    std::int16_t m_nRightIndent;
    SRect m_rcStaff;
    std::uint16_t m_wKept16;
    std::uint16_t m_nBandCounter;
    std::uint16_t m_nBandBase;
    std::uint16_t m_anVoiceStems[4];
    std::uint16_t m_nFromAbove;
    std::uint16_t m_nFromBelow;
    std::uint16_t m_nSize;
    std::uint16_t m_nFree;
    std::uint16_t m_nUsed;
    std::uint16_t m_nLastObject;
    std::uint16_t m_nTextTableLength;
};
static_assert(sizeof(StaveHeader) == 44);
static_assert(offsetof(StaveHeader, m_rcStaff) == 8);
static_assert(offsetof(StaveHeader, m_nBandCounter) == 18);
static_assert(offsetof(StaveHeader, m_anVoiceStems) == 22);
static_assert(offsetof(StaveHeader, m_nSize) == 34);
static_assert(offsetof(StaveHeader, m_nTextTableLength) == 42);

inline constexpr int kStaveHeaderSize = 44;
inline constexpr int kNewStaveBlockSize = 1024;
inline constexpr int kStaveGrowth = 1024;
inline constexpr int kStaveMinFree = 256;
// The free bytes of a stave read tight. Free bytes are zero, and walks of
// the stream that step past the stave-end record stop on the zero record
// size they find there: a stave with none would lead them into its text
// table.
inline constexpr int kTightStaveFree = 16;
// Stream offsets are signed 16-bit, so a stave block never grows past this.
inline constexpr int kMaxStaveSize = 32768;

// An empty stave: a stream of its begin and end records ("sbeg", "send", 18
// bytes each) and an empty text table (its 4-byte terminator), the smallest
// block, as a score read from its file keeps it.
inline constexpr int kEmptyStaveUsed = 36;
inline constexpr int kEmptyTextTableLength = 4;
inline constexpr int kMinStaveBlockSize = kStaveHeaderSize + kEmptyStaveUsed + kEmptyTextTableLength;

inline StaveHeader* StaveHeaderOf(std::uint8_t* block)
{
    return reinterpret_cast<StaveHeader*>(block);
}
inline std::uint8_t* StaveStreamOf(std::uint8_t* block)
{
    return block + kStaveHeaderSize;
}

// The first byte of the block, which the score tree's marks use as for
// every node (kNodeSelected: the whole stave is selected). Read as a byte:
// a block's copy in the clipboard need not be aligned for the header.
inline std::uint8_t& StaveNodeByte(std::uint8_t* block)
{
    return block[offsetof(StaveHeader, m_abKept)];
}
inline std::uint8_t StaveNodeByte(const std::uint8_t* block)
{
    return block[offsetof(StaveHeader, m_abKept)];
}
