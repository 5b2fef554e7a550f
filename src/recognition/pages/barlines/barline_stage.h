#pragma once
// What the barline stages share beyond their windows: the records of the
// page they work on, the lines of a staff at an x, and rows written with
// their 16-bit fields clamped.

#include "recognition/pages/barlines/barline_rows.h"
#include "recognition/pages/runs/barline_windows.h"
#include "recognition/pages/page/staff_table.h"

#include <cstdint>
#include <span>

class CRecognitionPage;

// How far, in RecUnit, the bands above and below a staff reach beyond its
// outer lines, where a barline's neighbourhood must have a white row.
inline constexpr int kBarlineBandUnits = 8;

// The staff table and the two barline buffers of `page`; null before they
// are allocated.
PageStaffTable* PageStaves(const CRecognitionPage& page);
PageBarlines* PageBarlineBuffer(const CRecognitionPage& page);
PageBarlines* PageSpaceBarlineBuffer(const CRecognitionPage& page);

// The breakpoint of `staff` at `x`: x and the y of its five lines there
// (GetStaffLinesAt).
StaffBreakpoint StaffLinesAt(const StaffRecord& staff, int x);

// The last breakpoint in use of `staff` (the first when it has none).
const StaffBreakpoint& LastBreakpoint(const StaffRecord& staff);

// Sets the rectangle of `row`, each value clamped to 16 bits.
void SetBarlineRect(BarlineRow& row, int left, int top, int right, int bottom);

// The kind written into `row`, returned.
int SetBarlineKind(BarlineRow& row, int kind);

// Sets the count of `block` (header field 1: the next free row).
void SetBarlineCount(BarlineBlock& block, int count);

// The staff-end decision of the side tests: whether a line's right end lies
// within 2 RecUnit of the staff's XEnd, where a line is judged by its own
// darkness alone.
bool EndsAtStaffEnd(const CRecognitionPage& page, int right, const StaffRecord& staff);

// The quarters test of a line from `left` to `right` over a staff whose
// outer rows are `top` and `bottom`: in the lowest quarter and then the
// highest, over the line's columns widened by RecUnit/2, the line must
// stand out of its surroundings (largest less smallest column count) by
// RecUnit, unless a quarter less `reference` (the line's count over the
// lower half, or the rows it leaves white below) exceeds 2 RecUnit, when
// the quarter counts whole. The two values must add up to RecUnit.
bool QuartersStandOut(const CRecognitionPage& page, int left, int right, int top, int bottom,
                      int reference, std::span<std::int16_t> counts);

// The measuring window of run `run` of the page's ColumnRunTable over the
// rows top..bottom: `reach` columns either side of the run, but not over
// the end of the run before it nor past the start of the run after it (or
// the page's right); when the neighbours leave no room, max(1, RecUnit/2)
// columns either side of the squeezed edges.
BarWindow RunWindow(const CRecognitionPage& page, int run, int reach, int top, int bottom);
