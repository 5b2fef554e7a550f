#pragma once
// The words and double words of a score file as they lie in it: most
// significant byte first, whatever the machine's own order.

#include <cstdint>
#include <span>

inline std::uint16_t BigEndianWord(std::span<const std::uint8_t, 2> bytes)
{
    return static_cast<std::uint16_t>(bytes.front() << 8 | bytes.back());
}

inline std::uint32_t BigEndianDWord(std::span<const std::uint8_t, 4> bytes)
{
    return static_cast<std::uint32_t>(BigEndianWord(bytes.first<2>())) << 16 |
           BigEndianWord(bytes.last<2>());
}
