/*
 * Counts how many halvings separate a length from a whole note, then lets the top two bits of the
 * mode pick a fixed table, a stored count or that count scaled by the halvings.
 */
#include "midi/conversion/trill_note_count.h"

#include <algorithm>
#include <bit>

namespace
{

constexpr int kWholeBits = 9; // the bit length of 384, a whole note's ticks
constexpr std::uint8_t kModeMask = 0xC0;
constexpr std::uint8_t kCountMask = 0x3F;
constexpr std::uint8_t kByLength = 0x00;
constexpr std::uint8_t kFixedCount = 0x40;
constexpr std::uint8_t kScaledCount = 0x80;

} // namespace

int TrillNoteCount(int ticks, std::uint8_t mode)
{
    // Only the highest set bit counts: 96 ticks and 127 both have 7 bits and give 2. Zero or
    // negative ticks give 9 and 512 or more give a negative number, so neither is scaled.
    const int shorter =
        kWholeBits - static_cast<int>(std::bit_width(static_cast<unsigned>(std::max(ticks, 0))));
    const int n = mode & kCountMask;
    switch (mode & kModeMask) {
    case kByLength:
        if (shorter == 0)
            return 12;
        if (shorter == 1)
            return 8;
        if (shorter >= 2 && shorter <= 4)
            return 4;
        if (shorter >= 5 && shorter <= 7)
            return 2;
        return 1;
    case kFixedCount:
        return std::max(n, 1);
    case kScaledCount: {
        int count = n;
        if (shorter == 0)
            count = (4 * n) & 0xFF;
        else if (shorter == 1)
            count = 2 * n;
        else if (shorter >= 2 && shorter <= 7)
            count = n >> (shorter - 2);
        return std::max(count, 1);
    }
    default:
        return 1;
    }
}
