#pragma once
// System detection: which neighbouring staves of the page belong to one
// system, from a connector at their left ends (a system barline, brace or
// bracket) and barlines through the gap between them at their right ends.
//
// It writes the joining bits of every StaffRecord (staff_table.h):
//
//   field  bit   meaning
//   Flags  0x2   a vertical stroke at least 2.5 spacings high at the left end,
//                between 2 spacings above the top line and the 4th line
//   Flags  0x8   joined to the staff above at the left end (also set, with
//                0x2, when that stroke is more than 4 spacings high)
//   Flags  0x4   joined to the staff below at the left end
//   Links  0x2   the connector test at the right end passed
//   Links  0x4   barlines join the staff to the staff below at the right end
//   Links  0x8   ... to the staff above
//   Links  0x10  the staff belongs to a group that barline detection checks
//
// The first staff never keeps Flags 0x8 and the last never keeps 0x4. The
// staves' left ends (XStart and the first breakpoint) move onto their
// connector. Runs inside staff detection, after the staff ends are refined.

#include "recognition/pages/runs/barline_windows.h"
#include "recognition/pages/page/staff_table.h"

#include <cstdint>
#include <span>

class CRecognitionPage;

// Detects the systems of the staves in `table` (over the column runs of
// `page`). Returns 1; 0 after "Get systems: Not enough memory." when
// its buffer of one count per page column cannot be had or a window does
// not fit it.
int GetSystems(const CRecognitionPage& page, PageStaffTable& table);

// For a page with an even number of staves made of two-staff systems
// (every pair 2k, 2k+1 joined at the left and no further): when more than
// half of these staves are already joined at the right, all pairs are.
void PairStaves(PageStaffTable& table);

// The x (window left + index) of the rightmost column of a projection of
// `window` whose count is at least `threshold`; window left - 1 when there
// is none.
int RightmostColumnAtLeast(int threshold, const BarWindow& window, std::span<const std::int16_t> counts);
