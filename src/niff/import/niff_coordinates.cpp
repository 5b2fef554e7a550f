/*
 * Turns NIFF positions into score coordinates, either by a page-wide ratio or by fitting a
 * staff-relative point to a stave. The arithmetic runs in 64 bits, and results are clamped to 16
 * bits only at the end.
 */
#include "niff/import/niff_coordinates.h"

#include <algorithm>

namespace
{

// The score's resolution (units per inch), and the band of file
// resolutions taken as they are.
constexpr int kScoreResolution = 300;
constexpr int kKeptResolutionHighest = 400;

std::int64_t mapAxis(std::int64_t value, std::int64_t niffSize, std::int64_t scoreSize)
{
    // A NIFF staff of no size gives nothing to scale by.
    if (niffSize == scoreSize || niffSize == 0)
        return value;
    // Multiplying first keeps the fraction until the division: 50 on a staff of 200 mapped to 300
    // gives 75.
    return value * scoreSize / niffSize;
}

} // namespace

std::int16_t ScoreCoordinate(std::int64_t value)
{
    return static_cast<std::int16_t>(std::clamp<std::int64_t>(value, INT16_MIN, INT16_MAX));
}

SRect NiffRatio::Scale(const NiffRect& rect) const
{
    const std::int64_t left = Scale(rect.left);
    const std::int64_t top = Scale(rect.top);
    // Scaling the width itself keeps equal widths equal wherever they stand. At 300/200, left 1
    // and right 2 give 2 and 2 + 2 = 4, while scaling the right edge directly would give 3.
    const std::int64_t width = Scale(std::int64_t(rect.right) - rect.left);
    const std::int64_t height = Scale(std::int64_t(rect.bottom) - rect.top);
    return {ScoreCoordinate(left), ScoreCoordinate(top), ScoreCoordinate(left + width),
            ScoreCoordinate(top + height)};
}

NiffRatio PageRatio(int resolution)
{
    if (resolution >= kScoreResolution && resolution <= kKeptResolutionHighest)
        return {};
    // The floor of 1 keeps a zero or negative resolution from becoming the divisor.
    return {kScoreResolution, std::max(resolution, 1)};
}

SPoint MapStaffPoint(const NiffRect& niffStaff, const SRect& stave, int x, int y)
{
    const std::int64_t mappedX = mapAxis(x, std::int64_t(niffStaff.right) - niffStaff.left,
                                         std::int64_t(stave.right) - stave.left);
    const std::int64_t mappedY = mapAxis(y, std::int64_t(niffStaff.bottom) - niffStaff.top,
                                         std::int64_t(stave.bottom) - stave.top);
    return {ScoreCoordinate(mappedX + stave.left), ScoreCoordinate(mappedY + stave.top)};
}
