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
#include <span>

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

// For each row from `top` to `bottom` - 1 of the row set at `base`, the
// black pixels in [edges[0], edges[k]) for every k, into
// upTo[row * edges.size() + k] (row counted from `top`): a row's count over
// [edges[i], edges[j]) is then upTo[.. j] - upTo[.. i], what ProjectRectRows
// gives that rectangle, read in one walk of each row however many
// rectangles share the rows. `edges` ascend, each within 0..Width. False,
// with `upTo` untouched, when the rows are not inside the page (top
// negative, bottom > Height, none) or `base` is null.
bool ProjectRowsUpToEdges(const CRecognitionPage& page, int top, int bottom, std::span<const int> edges,
                          std::span<int> upTo, const std::int16_t* base);
