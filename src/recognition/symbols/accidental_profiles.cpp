/*
 * Measures the black runs hanging from a box's diagonal, and how much of one box another covers;
 * the two functions share no state.
 */
#include "recognition/symbols/accidental_profiles.h"

#include "recognition/pages/runs/run_lookup.h"

#include <algorithm>

SlantedProfile ProfileColumnsSlanted(const CRecognitionPage& page, const SRect& rect, int direction)
{
    SlantedProfile profile;
    const int w = rect.right - rect.left;
    const int h = rect.bottom - rect.top;
    if (w <= 0 || h <= 0)
        return profile;
    profile.counts.assign(static_cast<std::size_t>(w), 0);
    // Starts high so the first column replaces it; an empty rectangle has already returned with
    // min 0 and no counts.
    profile.min = 0x7FFF;
    for (int i = 0; i < w; ++i) {
        // Spreads the rows so the last column lands on the last row: w 5, h 9 gives 0, 2, 4, 6, 8.
        const int step = w > 1 ? i * (h - 1) / (w - 1) : 0;
        const int row = direction >= 0 ? rect.top + step : rect.bottom - 1 - step;
        std::int16_t start = static_cast<std::int16_t>(row);
        std::int16_t end = 0;
        int length = 0;
        if (GetRunAt(page, rect.left + i, start, end) == 0)
            length = std::max(0, std::min<int>(end, rect.bottom) - row);
        profile.counts[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(length);
        profile.max = std::max(profile.max, length);
        profile.min = std::min(profile.min, length);
    }
    return profile;
}

// Not symmetric: a 10x10 box inside a 20x20 one gives 1000, swapped 250.
int OverlapPermille(const SRect& a, const SRect& b)
{
    const long area = static_cast<long>(a.right - a.left) * (a.bottom - a.top);
    SRect meet{};
    if (area <= 0 || !IntersectSRect(meet, a, b) || IsSRectEmpty(meet))
        return 0;
    return static_cast<int>(static_cast<long>(meet.right - meet.left) * (meet.bottom - meet.top) * 1000 / area);
}
