#pragma once
// Whether a system barline row of the current staff continues as it
// should into the space above or below the staff: a line that stops at the
// staff is consistent; one that runs on must be a long straight line.

#include "recognition/pages/barlines/barline_rows.h"

#include <cstdint>
#include <span>

class CRecognitionPage;

// The row (left, top, right, bottom, its top and bottom RecUnit outside the
// staff's outer lines) against the space above the current staff of
// `page`: 1 consistent, 0 not (0 without a current staff).
int TestLineAboveSpace(const CRecognitionPage& page, const BarlineRow& row,
                       std::span<std::int16_t> counts);

// The same against the space below.
int TestLineBelowSpace(const CRecognitionPage& page, const BarlineRow& row,
                       std::span<std::int16_t> counts);
