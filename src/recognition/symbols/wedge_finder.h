#pragma once
// IsWedgeAt: a wedge (two strokes meeting at a point on the right and
// opening towards the left, the shape of an accent) inside a rectangle of
// the page, looked for on the runs of the rectangle's centre column.
//
// strokeBase is the staff's (five line thicknesses), length the expected
// stroke length in columns (the callers pass the stave's mean head width).
// upper and lower receive the two traced strokes as pairs {start, end} of
// rows, one pair per column from the point leftwards (the callers lend
// transfer buffers 5 and 4); each must hold 2 x (2 x the rectangle's width
// + 1) values. Returns 1 with the wedge's box in `found`, else 0.

#include "store/srect.h"

#include <cstdint>

class CRecognitionPage;

// Stroke length accepted: from length - length / 4 to this many times length.
inline constexpr int kWedgeMaxLengthFactor = 3;
// Straightness scores per row a stroke moves the right way, stays, or moves
// the wrong way (upper stroke, then lower stroke); each must pass 3 n.
inline constexpr int kWedgeUpperRise = 12;
inline constexpr int kWedgeUpperLevel = 2;
inline constexpr int kWedgeUpperFall = 14;
inline constexpr int kWedgeLowerFall = 11;
inline constexpr int kWedgeLowerLevel = 2;
inline constexpr int kWedgeLowerRise = 12;
inline constexpr int kWedgeScoreFactor = 3;

int IsWedgeAt(const CRecognitionPage& page, const SRect& rect, int strokeBase, int length, std::int16_t* upper,
              std::int16_t* lower, SRect& found);
