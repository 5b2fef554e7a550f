#pragma once
// How NIFF coordinates become score coordinates: a page's ratio (the file's
// units per inch to the score's 300), and a staff's mapping from the NIFF
// staff's size to the score stave's.

#include "niff/import/niff_index.h"
#include "store/srect.h"

#include <cstdint>

// v' = (v x numerator + denominator / 2) / denominator, truncated toward 0.
struct NiffRatio {
    std::int64_t nNumerator = 1;
    std::int64_t nDenominator = 1;

    std::int64_t Scale(std::int64_t value) const
    {
        return (value * nNumerator + nDenominator / 2) / nDenominator;
    }
    // Scaled by left and top and by width and height apart.
    SRect Scale(const NiffRect& rect) const;
};

// The ratio of a page whose resolution word is `resolution`: as they are at
// 300 to 400 units per inch, else to 300.
NiffRatio PageRatio(int resolution);

// A point relative to the NIFF staff's top-left corner mapped onto the score
// stave (page coordinates): each axis scaled by the sizes' ratio when they
// differ and the NIFF size is not 0, then the stave's left and top added.
SPoint MapStaffPoint(const NiffRect& niffStaff, const SRect& stave, int x, int y);

// A value clamped into the 16 bits the score's coordinates hold.
std::int16_t ScoreCoordinate(std::int64_t value);
