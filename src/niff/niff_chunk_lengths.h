#pragma once
// The fixed size of every data chunk the program writes, for both widths of
// string offsets: the content of the "clt " chunk, in the order it is
// written (alphabetical, except that "pghd", "pren", "pdlp" stand in that
// order). "clt " and "stbl" have no fixed part and hold -1.

#include "niff/niff_bytes.h"

#include <array>
#include <cstdint>

struct NiffChunkLength {
    std::uint32_t dwId;
    std::int32_t nShortOffsets; // fixed size with 2-byte string offsets
    std::int32_t nLongOffsets;  // fixed size with 4-byte string offsets
};

inline constexpr std::array<NiffChunkLength, 41> kNiffChunkLengths = {{
    {NiffFourCC("acdl"), 1, 1},   {NiffFourCC("altg"), 3, 5},   {NiffFourCC("arpg"), 1, 1},
    {NiffFourCC("artc"), 2, 2},   {NiffFourCC("augd"), 0, 0},   {NiffFourCC("barl"), 4, 4},
    {NiffFourCC("beam"), 2, 2},   {NiffFourCC("chrd"), 2, 4},   {NiffFourCC("clef"), 3, 3},
    {NiffFourCC("clt "), -1, -1}, {NiffFourCC("dynm"), 1, 1},   {NiffFourCC("fing"), 1, 1},
    {NiffFourCC("fntd"), 9, 11},  {NiffFourCC("glis"), 0, 0},   {NiffFourCC("gtgr"), 4, 6},
    {NiffFourCC("hrpn"), 1, 1},   {NiffFourCC("keys"), 1, 1},   {NiffFourCC("lyrc"), 3, 5},
    {NiffFourCC("nnfo"), 14, 14}, {NiffFourCC("note"), 6, 6},   {NiffFourCC("octv"), 5, 7},
    {NiffFourCC("ornm"), 2, 2},   {NiffFourCC("part"), 10, 14}, {NiffFourCC("pghd"), 0, 0},
    {NiffFourCC("pren"), 1, 1},   {NiffFourCC("pdlp"), 1, 1},   {NiffFourCC("rept"), 3, 3},
    {NiffFourCC("rest"), 6, 6},   {NiffFourCC("slur"), 0, 0},   {NiffFourCC("stbl"), -1, -1},
    {NiffFourCC("stem"), 0, 0},   {NiffFourCC("sthd"), 0, 0},   {NiffFourCC("stfg"), 5, 5},
    {NiffFourCC("syhd"), 0, 0},   {NiffFourCC("text"), 2, 4},   {NiffFourCC("tie "), 0, 0},
    {NiffFourCC("time"), 2, 2},   {NiffFourCC("tmlo"), 2, 2},   {NiffFourCC("tmpo"), 8, 10},
    {NiffFourCC("tmsl"), 5, 5},   {NiffFourCC("tupl"), 0, 0},
}};

// The fixed size of chunk `id` with string offsets of `width` bytes (2 or
// 4); -1 for an id the table does not hold.
constexpr std::int32_t NiffFixedSize(std::uint32_t id, int width)
{
    for (const NiffChunkLength& entry : kNiffChunkLengths)
        if (entry.dwId == id)
            return width == 4 ? entry.nLongOffsets : entry.nShortOffsets;
    return -1;
}
