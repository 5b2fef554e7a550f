#pragma once
// The work stores of staff detection: they exist while staff detection runs
// and are freed by it, or by the page's clean-up when it did not.
//
// LineSet: 15 entries of 40 signed 16-bit words. Entry 0 is the header:
//
//   word    meaning
//   0, 1    first line entry and one past the last
//   2       line spacing
//   4..6    leftmost cluster of line starts: x, lines in it, index of its last line
//   8..10   the next start cluster to the right
//   12..14  rightmost cluster of line ends: x, lines in it, index of the line
//           that opened it
//   16..18  the next end cluster to the left
//
// Entries 1..14 are lines: word 0 the index of the first point, word 1 one
// past the last, word 2 the long run the line came from, word 3 that run's
// slope, words 4..39 the points as (x, y) pairs in increasing x.
//
// StaffWorkStore: 37 line-set slots, slot n the set of the n-th accepted
// staff; the header slot's words 0 and 1 take the staff count plus 1.
//
// LongRunTable ("longRuns"): 200 entries of ten signed 16-bit words, entry 0
// the header (word 0 count, 1 mean x extent, 4 entries at the end of the
// scan, 5 most frequent line distance, 8 the smaller of the two most
// frequent, 9 merge distance), entries 1..198 long runs in increasing y
// (words 0..3 the leftmost and rightmost x with their rows, 4 and 5 the
// densest row's start and end x, 6 its row, 7 the line's second row, 8 its
// slope).
//
// The work block: 10000 zeroed bytes, the projection buffer of the staff
// end stages.

#include <cstdint>

inline constexpr int kLineSetEntries = 15;
inline constexpr int kLineSetWords = 40;
inline constexpr int kStaffWorkSlots = 37;
inline constexpr int kLongRunEntries = 200;
inline constexpr int kLongRunWords = 10;
inline constexpr std::int16_t kWorkBlockCapacity = 10000;

struct LineSet {
    std::int16_t entries[kLineSetEntries][kLineSetWords];
};
static_assert(sizeof(LineSet) == 1200);

struct StaffWorkStore {
    LineSet slots[kStaffWorkSlots];
};

struct LongRunTable {
    std::int16_t entries[kLongRunEntries][kLongRunWords];
};
static_assert(sizeof(LongRunTable) == 4000);

struct WorkBlock {
    std::uint8_t bytes[kWorkBlockCapacity];
};
