#pragma once
// What the steps that write a converted score share: they all work through
// score cursor 0, and the store keeps coordinates in 16 bits.

#include "store/records/record_view.h"

#include <cstdint>

inline constexpr int kConvCursor = 0;

// A note's link byte during a conversion: linked to the next note (bit 7),
// with the stem up (0xC0, the tie then curves below the notes). Stage 3
// turns the links into ties.
inline constexpr std::uint8_t kNoteLinked = 0x80;
inline constexpr std::uint8_t kNoteLinkedStemUp = 0xC0;

// A coordinate as the store keeps it.
inline std::int16_t ToStoreUnit(int value)
{
    return static_cast<std::int16_t>(value);
}

// The box of the record at `offset` of `stream`.
inline SRect& RecordBoxAt(std::uint8_t* stream, int offset)
{
    return RecordView<VovObject>(stream + offset).m_rcBox;
}
