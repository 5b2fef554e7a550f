#pragma once
// What the three clef shape scores share: row counts of a candidate, the
// staff spaces inside it, the marking of staff-line rows, means of row
// stretches, and the reading of ink runs along a row.

#include "recognition/symbols/fuzzy_membership.h"
#include "store/srect.h"

#include <cstdint>
#include <span>

class CRecognitionPage;

// A row count marked as a staff-line row.
inline constexpr std::int16_t kStaffLineRow = -1;

// For each staff space i (0 the top one) of the current staff inside
// `rect`, the rows from one unit below line i to one unit above line i + 1,
// relative to rect.top and clamped to the rectangle (first, end exclusive);
// each line's y is the mean of its y at rect.left and at rect.right - 1.
struct SpaceBand {
    int first;
    int end;
};
void GetSpaceBands(const CRecognitionPage& page, const SRect& rect, SpaceBand (&bands)[4]);

// Marks heavy rows (count >= heavy) as staff-line rows in every array of
// `counts` (each value becomes kStaffLineRow); so is the row right after a
// run of heavy rows, and the row right before a heavy row when it holds
// ink, is not marked yet and does not itself follow a heavy run. The sum
// of the arrays decides heaviness.
void MarkStaffLineRows(std::span<std::int16_t> a, std::span<std::int16_t> b, int heavy);

// The rounded mean of counts[from..to) (negative counts as 0); 0 when the
// stretch is empty.
int RoundedMean(std::span<const std::int16_t> counts, int from, int to);

// The ink of row y in [from, to): the number of ink pixels and the sum of
// their x.
struct RowInk {
    int pixels = 0;
    long long sumX = 0;
};
RowInk InkBetween(const CRecognitionPage& page, int y, int from, int to);

// The ink run of row y holding x or, when x is white, the first one at or
// right of x before `limit`; false when there is none.
bool InkRunFrom(const CRecognitionPage& page, int y, int x, int limit, int& start, int& end);

// The ink of column x in rows [top, bottom).
int InkInColumn(const CRecognitionPage& page, int x, int top, int bottom);

// The value an unmeasurable feature takes: one below its outer low bound.
inline double Unmeasured(const FuzzyFeature& feature)
{
    return feature.low - 1;
}
