#pragma once
// Barline detection, the last stage of the page analysis: the barlines of
// every staff of the page written as rows of its BarlineBuffer
// block, thin or thick, with their repeat dots, after the barlines that run
// through whole systems; then the braces and brackets at the systems' left.
//
// The rows of the staves of one system are aligned so that row i of every
// block is the same barline of the system (AlignSystemBarlines).

#include "recognition/pages/barlines/barline_rows.h"
#include "recognition/pages/barlines/thin_symbol_test.h"
#include "recognition/pages/page/staff_table.h"

#include <span>
#include <vector>

class CRecognitionPage;
struct ScoreContext;

// Runs barline detection on `page`, whose run sets, staff table and two
// barline buffers are made. `context` is the score being built: when its
// selected page has systems, they decide how the staves are grouped for the
// alignment. `thinSymbol` is the symbol classifier's test of the
// inter-staff candidates (FindSpaceBarlines). Returns 1; 0 when the page
// lacks its staff table or a barline buffer, or the column-count buffer
// cannot be allocated ("Get barlines: Not enough memory", "ERROR").
int GetBarlines(CRecognitionPage& page, ScoreContext* context, ThinSymbolTest thinSymbol);

// The typical black count of a column of `staff` that crosses only its
// five lines: the level of the histogram of the column counts over the
// staff rectangle; 2 (u < 4) or u/2 when the rectangle is 2000 rows high or
// more. `counts` is the column-count buffer.
int MeasureStaffStrokeBase(const CRecognitionPage& page, const StaffRecord& staff,
                           std::span<std::int16_t> counts);

// The stave counts of the systems of the page selected at cursor 0 of
// `context`, in order; empty without a context or systems.
std::vector<int> ScoreSystemSizes(ScoreContext* context);

// Aligns the rows of the staves of every system: a row found at too few
// staves of its system is deleted from them, a row missing at a few is
// inserted there (u wide at the others' smallest left), every staff of the
// system keeps as many rows as the one with fewest, and row i takes the
// most frequent kind of the system's row i. Systems come from `context`
// (ScoreSystemSizes) when it has any, else from the staff table (a system
// ends at a staff without kStaffJoinBelow). Rows are never written past a
// block. Returns 1.
int AlignSystemBarlines(const CRecognitionPage& page, ScoreContext* context, PageStaffTable& table,
                        PageBarlines& buffer);

// The same with the systems given as stave counts (empty: from the table).
void AlignSystemRows(const CRecognitionPage& page, PageStaffTable& table, PageBarlines& buffer,
                     std::span<const int> systemSizes);
