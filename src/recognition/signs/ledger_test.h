#pragma once
// The ledger-line test: whether a small component beside a staff is a note
// written on ledger lines.
//
// The position table holds 25 y positions one staff spacing apart:
// positions 0 to 9 above the staff (9 one spacing above the top line), 10
// to 14 the five staff lines, 15 to 24 below the staff.

#include "recognition/pages/key_signatures/sign_records.h"
#include "store/srect.h"

#include <cstdint>
#include <span>

class CRecognitionPage;

inline constexpr int kLedgerPositions = 25;
inline constexpr int kLedgerTopLine = 10;    // the staff's top line
inline constexpr int kLedgerBottomLine = 14; // its bottom line
using LedgerTable = std::int16_t[kLedgerPositions];

// The table from the five staff lines of `lines`, the spacing being
// (bottom - top + 2) >> 2.
void BuildLedgerTable(const StaffLineSample& lines, LedgerTable& table);

// 1 when ledger lines belonging to the component `rect` were found on the
// staff of `rows`: the table then holds the first and the last index of a
// line in its first and last entries. 0 otherwise. `projection` is scratch
// for the counts of a measuring window.
int IsLedgerNote(const CRecognitionPage& page, const StaffRowSet& rows, const SRect& rect,
                 std::span<std::int16_t> projection, LedgerTable& table);

// The length of the horizontal stroke at `position` in a window of one
// spacing `spacing` around it, centred on the component: 0 when there is
// none, negated (minus the count and (spacing + 2) / 4) when the longest
// row stands far above the window's mean row. `window` receives the
// measured window; `projection` its row counts from its top.
int MeasureLedgerLine(const CRecognitionPage& page, SRect& window, const SRect& rect,
                      std::span<std::int16_t> projection, const LedgerTable& table, int position,
                      int spacing);

// Re-centres table entry `position` on the stroke of length `length` found in
// `window` (whose row counts are `rows`) and extrapolates the entries beyond
// it away from the staff. Returns the outermost entry still on the page,
// or -1 when the stroke is refused. `staffSpacing` is the staff's spacing
// value.
int FitLedgerPositions(const CRecognitionPage& page, LedgerTable& table, int position, int length,
                       int staffSpacing, std::span<const std::int16_t> rows, const SRect& window);
