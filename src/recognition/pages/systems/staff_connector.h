#pragma once
// The connector test: whether a vertical line in a window beside a staff
// is a line that joins staves (a barline through the space, a system
// barline), rather than a stroke with dark sides such as a stem with its
// note heads.

#include "recognition/pages/runs/barline_windows.h"
#include "recognition/pages/page/staff_table.h"

#include <cstdint>
#include <span>

class CRecognitionPage;

// Results of TestStaffConnector.
inline constexpr int kConnector = 1;
inline constexpr int kNoConnector = 0;
inline constexpr int kDarkSides = -1;     // both sides dark, the darker one very dark
inline constexpr int kGreySides = -2;     // both sides dark, the darker one less so

// Tests the darkest line of `rect` against `staff` (its XStart, XEnd,
// strokeBase and LineSpacing); `spacing` is the caller's spacing value for
// the staff-end decision. 1 when the line's ends or middle lie at the
// staff's ends or when it stands out of both sides alike in both halves of
// the window; -1 or -2 when both sides are dark and differ; else 0. An
// empty window gives 0.
int TestStaffConnector(const CRecognitionPage& page, const StaffRecord& staff,
                       const BarWindow& rect, int spacing, std::span<std::int16_t> counts);
