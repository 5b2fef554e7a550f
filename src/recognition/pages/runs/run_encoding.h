#pragma once
// What the two run-set builders share: the growth of the buffer before a
// line or strip, the reading of 64 pixels at once, and the closing of a
// record. Private to the run builders.

#include "recognition/pages/runs/run_set.h"

#include <cstdint>
#include <cstring>

// Makes at least max(`wantFree`, `need`) words free after `used`, growing by
// `growBytes` as often as needed; false, after the memory message, when the
// buffer cannot grow.
bool EnsureRunSpace(CRunSet& runs, std::int64_t used, std::int64_t wantFree, std::int64_t need,
                    std::size_t growBytes);

// Eight bytes of a row as one value, the first byte's most significant bit
// as the value's most significant bit (the leftmost pixel).
inline std::uint64_t LoadPixels64(const std::uint8_t* bytes)
{
    std::uint64_t value;
    std::memcpy(&value, bytes, sizeof value);
    return __builtin_bswap64(value);
}

// Writes the header of the record at `record` whose boundaries (from word 8)
// are already in place, and returns its length in words.
inline int CloseRunRecord(std::int16_t* record, int boundaries, int previousLength)
{
    int black = 0;
    for (int k = 0; k + 1 < boundaries; k += 2)
        black += record[8 + k + 1] - record[8 + k];
    const int length = 8 + boundaries;
    record[0] = static_cast<std::int16_t>(length);
    record[1] = static_cast<std::int16_t>(previousLength);
    record[2] = static_cast<std::int16_t>(black);
    for (int w = 3; w < 8; ++w)
        record[w] = 0;
    return length;
}
