#pragma once
// Small operations on projection profiles (black counts per column or per
// row, as ProjectRect and ProjectRectRows fill them) for the sign
// recognition, and the measuring of a part of the page that its scorers
// share.

#include "store/srect.h"

#include <cstdint>
#include <span>
#include <vector>

class CRecognitionPage;

// Zero entries among the first (bottom - top) of the row profile of `box`;
// 0 when top >= bottom.
int CountEmptyRows(const SRect& box, std::span<const std::int16_t> rows);

// Walking from index 0: the first entry equal to `value`; on the way the
// best index is the latest entry above value - tolerance that exceeds the
// best so far, and an entry below both the best and value - tolerance ends
// the walk with the best index. The walk stops at the profile's end with
// the best index; -1 when there is none.
int FindProfileValue(std::span<const std::int16_t> profile, int value, int tolerance);
// The same search walking from index `from` down to 0.
int FindProfileValueBackward(std::span<const std::int16_t> profile, int from, int value,
                             int tolerance);

// The smallest of profile[first..end-1]; profile[first] when first >= end.
int ProfileMinimum(std::span<const std::int16_t> profile, int first, int end);

// True when the first `count` entries fall at most once (a rise then a
// fall, or level); true for count <= 1.
bool IsSinglePeaked(std::span<const std::int16_t> profile, int count);

// A profile of a part of the page with its extremes and rounded mean; a
// part not inside the page gives an empty profile and zeros.
struct PartProfile {
    std::vector<std::int16_t> counts;
    int min = 0;
    int max = 0;
    int mean = 0;
    int size() const { return static_cast<int>(counts.size()); }
    int at(int i) const { return i >= 0 && i < size() ? counts[i] : 0; }
    // min < mean - 1 and mean + 1 < max.
    bool Contrast() const { return min < mean - 1 && mean + 1 < max; }
    // (mean + max) / 2.
    int HalfLevel() const { return (mean + max) / 2; }
};
// Column counts of the part from the column runs of `page`.
PartProfile ColumnProfile(const CRecognitionPage& page, int left, int top, int right, int bottom);
// Row counts of the part from the row runs of `page`.
PartProfile RowProfile(const CRecognitionPage& page, int left, int top, int right, int bottom);
