#pragma once
// Black-pixel projections of a rectangle of a page.
//
// The rectangle is left, top, right, bottom with right and bottom
// exclusive. Both return max - min and give the smallest and largest count
// and the rounded mean (sum + n/2) / n. A rectangle not inside the page
// (left or top negative, right > Width, bottom > Height), an empty one, or
// a null base gives 0 for all three and the result, with `counts` untouched.

#include "store/srect.h"

#include <cstdint>

class CRecognitionPage;

// For each row from top to bottom - 1, the black pixels in [left, right)
// of that row of the row set at `base`, a set of `page`, into counts[0..].
int ProjectRectRows(const CRecognitionPage& page, const SRect& rect, int& min, int& max, int& mean,
                    std::int16_t* counts, const std::int16_t* base);

// For each column from left to right - 1, the black pixels in [top, bottom)
// of that column of the column set at `base`, a set of `page`, into
// counts[0..].
int ProjectRect(const CRecognitionPage& page, const SRect& rect, int& min, int& max, int& mean,
                std::int16_t* counts, const std::int16_t* base);
