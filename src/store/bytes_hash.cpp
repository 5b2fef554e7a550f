/*
 * Mixes whole 32-byte blocks into four lanes, folds the lanes into one word, then takes in the
 * remaining 0 to 31 bytes singly before a final scramble.
 */
#include "store/bytes_hash.h"

#include <array>
#include <bit>
#include <cstring>

namespace
{

constexpr std::uint64_t kOddMultiplier = 0x9E3779B97F4A7C15ull;

} // namespace

std::uint64_t HashOfBytes(std::span<const std::uint8_t> bytes)
{
    // The length seeds the first lane, so runs of zeros of different lengths start from different
    // states.
    std::array<std::uint64_t, 4> lanes = {bytes.size(), kOddMultiplier, ~kOddMultiplier,
                                          0x632BE59BD9B4E019ull};
    std::size_t at = 0;
    for (; at + 32 <= bytes.size(); at += 32) {
        for (std::size_t lane = 0; lane < lanes.size(); ++lane) {
            std::uint64_t word;
            // Copied because the span need not be aligned for a 64-bit read.
            std::memcpy(&word, bytes.data() + at + 8 * lane, 8);
            lanes[lane] = std::rotl((lanes[lane] ^ word) * kOddMultiplier, 29);
        }
    }
    std::uint64_t hash =
        lanes[0] ^ std::rotl(lanes[1], 17) ^ std::rotl(lanes[2], 31) ^ std::rotl(lanes[3], 47);
    for (; at < bytes.size(); ++at)
        hash = (hash ^ bytes[at]) * kOddMultiplier;
    hash ^= hash >> 32;
    hash *= kOddMultiplier;
    return hash ^ (hash >> 29);
}
