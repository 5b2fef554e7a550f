#pragma once
// Repeat dots beside barlines: the rows of a staff's barline block are
// compacted, and the close pairs of thin and thick lines are searched for
// the two dots of a repeat in the middle spaces of the staff.

#include "recognition/pages/barlines/barline_rows.h"
#include "recognition/pages/page/staff_table.h"

#include <cstdint>
#include <span>

class CRecognitionPage;

// Sides of FindRepeatDots.
inline constexpr int kDotsRight = 1;
inline constexpr int kDotsLeft = -1;
// Flags of FindRepeatDots: the kinds of the pair searched.
inline constexpr int kPairThinThin = 2;
inline constexpr int kPairThickThick = 4;
inline constexpr int kPairThinThick = 6;

// For every staff of `page`: removes the rows of kind 0 from its barline
// block (keeping their order), then searches the close pairs of rows (less
// than 8u apart) for repeat dots. Nothing without the page's staff table
// or BarlineBuffer.
void CompactBarlinesAndFindRepeats(CRecognitionPage& page, std::span<std::int16_t> counts);

// Whether repeat dots stand on `side` of `row` of `staff`, `partner` being
// the other row of its pair; when they do, kBarRepeatDots is set in the
// row's kind and the result is 1, else 0.
int FindRepeatDots(const CRecognitionPage& page, const StaffRecord& staff, BarlineRow& row,
                   const BarlineRow& partner, int side, int flags, std::span<std::int16_t> counts);
