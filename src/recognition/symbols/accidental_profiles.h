#pragma once
// Profile and rectangle measures of the accidental recognisers that the
// sign recognition's profile helpers do not already give.

#include "store/srect.h"

#include <cstdint>
#include <vector>

class CRecognitionPage;

// For each column of `rect`, the black run from the rectangle's diagonal
// down to the run's end (at most to the rectangle's bottom), 0 where the
// diagonal pixel is white. `direction` 1 takes the diagonal from top left
// to bottom right, -1 the one from bottom left to top right.
struct SlantedProfile {
    std::vector<std::int16_t> counts;
    int max = 0;
    int min = 0;
};
SlantedProfile ProfileColumnsSlanted(const CRecognitionPage& page, const SRect& rect, int direction);

// The area where a and b meet, in per mille of a's area; 0 when they do
// not meet or a is empty.
int OverlapPermille(const SRect& a, const SRect& b);
