#pragma once
// The numbers of a NIFF file: four-character codes held as the number whose
// bytes, most significant first, are the letters, and big-endian stores of
// the primitive types into a chunk's bytes.

#include <cstdint>

// "note" -> 0x6E6F7465: the bytes of the number, high first, are the letters.
constexpr std::uint32_t NiffFourCC(const char (&text)[5])
{
    return std::uint32_t(std::uint8_t(text[0])) << 24 | std::uint32_t(std::uint8_t(text[1])) << 16 |
           std::uint32_t(std::uint8_t(text[2])) << 8 | std::uint32_t(std::uint8_t(text[3]));
}

// BYTE and SIGNEDBYTE keep the low 8 bits, SHORT the low 16, LONG, a 4-byte
// STROFFSET and FOURCC all 32, each high byte first.
inline void NiffPutByte(std::uint8_t* at, std::int32_t value)
{
    at[0] = std::uint8_t(value);
}
inline void NiffPutShort(std::uint8_t* at, std::int32_t value)
{
    at[0] = std::uint8_t(std::uint32_t(value) >> 8);
    at[1] = std::uint8_t(value);
}
inline void NiffPutLong(std::uint8_t* at, std::uint32_t value)
{
    at[0] = std::uint8_t(value >> 24);
    at[1] = std::uint8_t(value >> 16);
    at[2] = std::uint8_t(value >> 8);
    at[3] = std::uint8_t(value);
}
// A STROFFSET of 2 or 4 bytes; -1 (no string) is all bits set at either width.
inline void NiffPutOffset(std::uint8_t* at, int width, std::int32_t offset)
{
    if (width == 4)
        NiffPutLong(at, std::uint32_t(offset));
    else
        NiffPutShort(at, offset);
}
