#pragma once
// The bits of a bitmap row after its last pixel. Every record of the library
// keeps them clear, so that a row can be copied, counted, compared or
// written whole without its padding showing up as ink.

#include <cstddef>
#include <cstdint>
#include <cstring>

// Clears the bits of `row` after its `width` pixels of `bitCount` bits, up
// to `rowBytes` bytes (the stride, or just the pixel bytes of a row buffer).
inline void ClearRowPadding(std::uint8_t* row, int width, int bitCount, std::size_t rowBytes)
{
    const std::size_t bits = static_cast<std::size_t>(width) * static_cast<std::size_t>(bitCount);
    const std::size_t used = (bits + 7) / 8;
    if (bits % 8 != 0)
        row[used - 1] &= static_cast<std::uint8_t>(0xFF << (8 - bits % 8));
    if (rowBytes > used)
        std::memset(row + used, 0, rowBytes - used);
}
