#pragma once
// A 64-bit hash of a run of bytes, for telling blocks apart by their bytes:
// the stave block pool files its copies by it, and the measure numbering
// finds by it the staves whose bytes are those it numbered last. Two runs
// that differ in any byte hash alike only by chance (about one in 2^64).

#include <cstdint>
#include <span>

// Reads eight bytes at a time in four independent lanes, several times
// faster on blocks of kilobytes than a byte hash whose steps wait on each
// other.
std::uint64_t HashOfBytes(std::span<const std::uint8_t> bytes);
