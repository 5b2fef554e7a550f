/*
 * Scans a column profile for columns above the threshold and offers the region around each to the
 * callback, first alone, then stretched back over earlier regions that lie close enough.
 */
#include "recognition/signs/region_walk.h"

#include "recognition/signs/clef_search.h"

#include <algorithm>
#include <array>

namespace
{

// Sizes the history, so a larger joins value still gives three joins at most.
constexpr int kMostJoins = 3;

struct Region {
    int start;
    int end;
};

} // namespace

void WalkRegions(std::span<const std::int16_t> profile, int n, int threshold, int maxWidth,
                 int joins, const std::function<void(int, int)>& tryRange)
{
    std::array<Region, kMostJoins> before{}; // nearest first
    int known = 0;
    int pos = 0;
    while (pos < n) {
        int i = pos;
        while (i < n && profile[static_cast<std::size_t>(i)] <= threshold)
            ++i;
        if (i >= n)
            break;
        int start = i;
        int end = i;
        int peak = i;
        FindPeakRegion(profile, n, threshold, start, end, peak);
        tryRange(start, end);
        int gapEnd = start; // where the gap to the next earlier region ends
        for (int j = 0; j < std::min(known, joins); ++j) {
            const Region& r = before[static_cast<std::size_t>(j)];
            // With maxWidth 40, region 50 to 60 and an earlier one 30 to 40 span 30 with a gap of
            // 10, so 30 to 60 is tried.
            if (end - r.start > maxWidth || gapEnd - r.end > maxWidth / 2)
                break;
            tryRange(r.start, end);
            gapEnd = r.start;
        }
        for (int j = kMostJoins - 1; j > 0; --j)
            before[static_cast<std::size_t>(j)] = before[static_cast<std::size_t>(j - 1)];
        before[0] = Region{start, end};
        known = std::min(known + 1, kMostJoins);
        pos = end + 1;
    }
}
