#pragma once
// What the key-signature helpers read of the sign recognition: its
// reference to the current staff, its record of work buffers, and its check
// that a found box holds a key-signature accidental. The sign recognition
// adopts these records and fills the check when it exists; until then the
// check answers 0 (an accidental).

#include "recognition/pages/page/staff_table.h"
#include "store/srect.h"

#include <cstdint>
#include <span>

// The sign recognition's reference to the current staff.
struct SignStaffRef {
    int m_nStaff = 0;                  // index in the page's staff table
    StaffRecord* m_pStaff = nullptr;   // its record
};

// The sign recognition's work buffers.
struct SignWorkBuffers {
    // The stroke list of the current staff: word 0 the number of words in
    // use (a header of four included), then boxes {left, top, right,
    // bottom} of narrow vertical strokes.
    std::span<std::int16_t> m_Strokes;
    // A profile array of at least one page width.
    std::span<std::int16_t> m_Profile;
};

// Nonzero when `box` (whose top and bottom the check sets one row inside
// the staff's top and bottom lines) holds something other than a
// key-signature accidental.
using KeyAccidentalCheck = int (*)(SRect& box, std::span<std::int16_t> profile,
                                   const StaffRecord& staff);

// Installs the sign recognition's check (null: every box is an accidental)
// and returns the one installed before.
KeyAccidentalCheck SetKeyAccidentalCheck(KeyAccidentalCheck check);
int CheckKeyAccidental(SRect& box, std::span<std::int16_t> profile, const StaffRecord& staff);
