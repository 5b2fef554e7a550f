#pragma once
// What the barline stages share: the staff rectangle they search, the
// column runs a scan finds (into the page's ColumnRunTable), and the thin
// and thick classification of the barlines of a system.

#include "recognition/pages/barlines/column_run_table.h"
#include "recognition/pages/page/staff_table.h"
#include "store/srect.h"

#include <cstdint>

class CRecognitionPage;

// Clips a rectangle to `page`: left and top at least 0, right at most the
// width, bottom at most the height.
SRect ClipRectToPage(const CRecognitionPage& page, const SRect& rect);

// The rectangle the barline stages search around a staff of `page`, clipped
// to the page: from the first breakpoint's x less 4 line spacings to XEnd
// plus 2, from the higher top line at the two end breakpoints less RecUnit
// to the lower bottom line plus RecUnit.
SRect StaffRectangle(const CRecognitionPage& page, const StaffRecord& staff);

// Fills `table` with the stretches of the columns of `rect` whose count in
// `counts` (one per column) is at least `threshold`: x = rect left + the
// stretch's first index, width its number of columns; at most 99 runs.
// Returns twice the number of runs.
int FindColumnRuns(int threshold, const SRect& rect, const std::int16_t* counts,
                   ColumnRunTable& table);

// Marks the barlines of the staves first..end-1 of `page` thin or thick,
// from the clusters of their widths; rows where every staff has no barline
// are left alone. Nothing without the page's BarlineBuffer.
void ClassifyBarlineWidths(CRecognitionPage& page, int first, int end);
