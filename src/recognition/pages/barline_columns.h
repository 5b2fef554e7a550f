#pragma once
// What the barline stages share: the staff rectangle they search, the table
// of column runs a scan produces, and the thin and thick classification of
// the barlines of a system.

#include "recognition/pages/staff_table.h"
#include "store/srect.h"

#include <cstdint>

// ColumnRunTable: 200 signed 16-bit fields; field 0 holds twice the number
// of runs n, field 1 holds 0, run k (1..n) is (x, width) at fields 2k and
// 2k + 1. Global scratch, valid until the next FindColumnRuns; the
// verifiers read a run's neighbours from it.
inline constexpr int kColumnRunFields = 200;
inline constexpr int kMaxColumnRuns = 99;

struct ColumnRunTable {
    std::int16_t fields[kColumnRunFields];
    int Count() const { return fields[0] / 2; }
    int X(int k) const { return fields[2 * k]; }
    int Width(int k) const { return fields[2 * k + 1]; }
};

extern ColumnRunTable g_ColumnRunTable;

// Clips a rectangle to the page: left and top at least 0, right at most the
// width, bottom at most the height.
SRect ClipRectToPage(const SRect& rect);

// The rectangle the barline stages search around a staff, clipped to the
// page: from the first breakpoint's x less 4 line spacings to XEnd plus 2,
// from the higher top line at the two end breakpoints less RecUnit to the
// lower bottom line plus RecUnit.
SRect StaffRectangle(const StaffRecord& staff);

// Fills `table` with the stretches of the columns of `rect` whose count in
// `counts` (one per column) is at least `threshold`: x = rect left + the
// stretch's first index, width its number of columns; at most 99 runs.
// Returns twice the number of runs.
int FindColumnRuns(int threshold, const SRect& rect, const std::int16_t* counts,
                   ColumnRunTable& table);

// Marks the barlines of the staves first..end-1 of the page in analysis
// thin or thick, from the clusters of their widths; rows where every staff
// has no barline are left alone.
void ClassifyBarlineWidths(int first, int end);
