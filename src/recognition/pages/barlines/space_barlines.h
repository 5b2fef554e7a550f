#pragma once
// The inter-staff candidates: barlines that cross the white space between
// two staves of a system, found in that space and kept in the
// SpaceBarlineBuffer block of the lower staff.

#include "recognition/pages/barlines/barline_rows.h"
#include "recognition/pages/barlines/thin_symbol_test.h"

#include <cstdint>
#include <span>

class CRecognitionPage;

// Results of VerifySpaceBarline beyond 0 (rejected). Only 0, thin, thick
// and "any other non-zero" are told apart by its callers.
inline constexpr int kSpaceShortThin = 1;  // a short line, at most 4 RecUnit wide
inline constexpr int kSpaceThin = 2;       // thin
inline constexpr int kSpaceWide = 3;       // a short line wider than 4 RecUnit
inline constexpr int kSpaceThick = 4;      // thick
inline constexpr int kSpaceBlurred = 5;    // a blurred profile
inline constexpr int kSpaceUneven = 6;     // a short line of uneven profile

// For every staff s after the first whose Links has kStaffJoinAbove, finds
// the column runs in the space between staff s-1 and s (over the columns of
// staff s's rectangle) and writes the verified ones from row 1 of block s
// of the SpaceBarlineBuffer: runs left of the staff start as kBarConnector
// (when thin or thick) or 0, the run at the staff start with at least
// kind 1, the runs narrower than a spacing beyond it when not rejected.
// Sets the block's count, and kBarFlagTwoBelow on staff s-1 and
// kBarFlagTwoAbove on staff s when the block holds two rows or more. Makes
// each such staff current in turn; does nothing without the page's staff
// table or its SpaceBarlineBuffer. `thinSymbol` (null: none) refuses a
// candidate whose window holds a thin symbol.
void FindSpaceBarlines(CRecognitionPage& page, std::span<std::int16_t> counts,
                       ThinSymbolTest thinSymbol);

// Verifies run `run` of the page's ColumnRunTable, found in the space above the
// current staff, and fills the rectangle of row `rowIndex` of `block` with
// the line found (x, window top, x + width, window top + its height);
// `spacing` is the mean line spacing of the two staves; a window where
// `thinSymbol` finds a thin symbol is rejected. Returns 0 (rejected) or one
// of the results above; the caller writes the kind.
int VerifySpaceBarline(const CRecognitionPage& page, int run, BarlineBlock& block, int rowIndex,
                       int spacing, std::span<std::int16_t> counts, ThinSymbolTest thinSymbol);
