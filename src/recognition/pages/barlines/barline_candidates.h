#pragma once
// The verifiers of the per-staff barline scan: they turn a column run found
// at a staff (a candidate: stems, clef strokes, brackets and note heads
// reach the threshold too) into a barline row, or reject it.
//
// Both work on the current staff of `page` and on run `run` of its
// ColumnRunTable, whose neighbouring runs bound the measuring window;
// `margin` is the scan's window margin (LineSpacing + strokeBase/8). They
// fill row `rowIndex` of `block` (the row before it is the barline found
// last) and return the kind they wrote: 0 rejected, 1 a short line at the
// staff start, 2 thin, 4 thick. `counts` is the column-count buffer (see
// BarlineCountBufferSize). Nothing is written outside the block or the
// buffer; without a staff table, a current staff, run `run` or a row `rowIndex`
// inside the block the result is 0 and nothing is written.

#include "recognition/pages/barlines/barline_rows.h"

#include <cstdint>
#include <span>

class CRecognitionPage;

// For staves joined in a system, and for the zones at the staff start of
// every staff.
int VerifyBarlineCandidate(const CRecognitionPage& page, int run, BarlineBlock& block, int rowIndex,
                           int margin, std::span<std::int16_t> counts);

// For the main zone of a staff that stands alone: no long-line path, since
// such a staff has no system line running on beyond its outer lines.
int VerifySingleStaffBarline(const CRecognitionPage& page, int run, BarlineBlock& block,
                             int rowIndex, int margin, std::span<std::int16_t> counts);
