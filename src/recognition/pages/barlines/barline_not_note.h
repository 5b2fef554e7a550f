#pragma once
// Whether a system barline row at a staff is a barline, or the stem of a
// note (a stroke with a note head at one side, or running on beyond the
// staff).

#include "recognition/pages/barlines/barline_rows.h"
#include "recognition/pages/page/staff_table.h"

#include <cstdint>
#include <span>

class CRecognitionPage;

// Results of CompareSideColumns beyond 1 (even sides) and 0 (a stem).
inline constexpr int kSidesDark = -1;  // both sides dark and alike
inline constexpr int kSidesGrey = -2;  // the darker side a little darker than the lines

// The row (its top and bottom RecUnit outside the staff's outer lines)
// against `staff`: 1 keep it as a barline; 0 or a negative code (-1 a band
// beside the staff black in every row, -2 grey sides) a stem or a note.
int TestBarlineNotNote(const CRecognitionPage& page, const StaffRecord& staff,
                       const BarlineRow& row, std::span<std::int16_t> counts);

// The side test of TestBarlineNotNote, with `ls` the staff's spacing:
// 1, 0, -1 or -2.
int CompareSideColumns(const CRecognitionPage& page, const StaffRecord& staff,
                       const BarlineRow& row, int ls, std::span<std::int16_t> counts);
