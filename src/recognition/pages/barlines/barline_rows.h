#pragma once
// The two barline buffers of the page in recognition: "barlines on page"
// (BarlineBuffer) and "SpaceBarLines on page" (SpaceBarlineBuffer).
//
// Each holds one block per staff of the PageStaffTable, in its order; a
// block is 150 rows of five signed 16-bit values. Row 0 is the block's
// header, rows 1.. its entries, in increasing left x once written.
//
// BarlineRow, 10 bytes:
//
//   offset field   entry row                    header row (row 0)
//   0      left    x of the barline's left edge  count: 1 + the entries in use
//   2      top     y of its top edge             barline block: accepted system
//                                                barlines not continuing above;
//                                                SpaceBarLines: the merge's cursor
//   4      right   left + its measured width     barline block: the same below
//   6      bottom  y of its bottom edge          barline block: scratch of the
//   8      kind    kBar... bits                  candidate under test
//
// In the blocks of the staves of one system row i is the same barline of
// the system once the rows are aligned.

#include "recognition/pages/page/staff_table.h"

#include <cstdint>

// Kind bits.
inline constexpr std::int16_t kBarNone = 0;            // rejected; removed at the end
inline constexpr std::int16_t kBarShortAtStart = 0x1;  // short line at the staff start
inline constexpr std::int16_t kBarThin = 0x2;
inline constexpr std::int16_t kBarThick = 0x4;
inline constexpr std::int16_t kBarAtStaffStart = 0x8;
inline constexpr std::int16_t kBarRepeatDots = 0x10;
inline constexpr std::int16_t kBarConnector = 0x20;    // SpaceBarLines: connector or bracket
                                                       // line; run classifier: too wide
inline constexpr std::int16_t kBarEndingMarks = 0xC0;  // read by the staff grouping; kept
// The bits the thin and thick classification rewrites.
inline constexpr std::int16_t kBarClassifiedBits = 0x3F;

inline constexpr int kBarlineRowsPerStaff = 150;

struct BarlineRow {
    std::int16_t left;
    std::int16_t top;
    std::int16_t right;
    std::int16_t bottom;
    std::int16_t kind;
};
static_assert(sizeof(BarlineRow) == 10);

struct BarlineBlock {
    BarlineRow rows[kBarlineRowsPerStaff];
    // Field 1 of the header: the index of the next free row.
    int Count() const { return rows[0].left; }
};
static_assert(sizeof(BarlineBlock) == 1500);

struct PageBarlines {
    BarlineBlock blocks[kMaxPageStaves];
};
static_assert(sizeof(PageBarlines) == 54000);
