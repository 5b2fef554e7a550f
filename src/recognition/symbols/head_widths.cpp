// The two width estimates of a trial head, measured from the stem side of
// the smoothed column profile of the head's window (index 0 next to the
// stem): by the run of tall columns, cut at a local minimum when it runs
// wide, and by the columns above the mean, cut at the first gap.

#include "recognition/symbols/loc_note.h"

#include "recognition/symbols/rounding.h"

#include <algorithm>
#include <cstdlib>

namespace
{

// A local minimum has, among its six neighbours at distances 1 to 3, this
// many more higher than lower ones.
constexpr int kRunsMinimumMargin = 3;
constexpr int kRunsMinimumReach = 3;
// The local-minimum test keeps this many columns clear of the far end.
constexpr int kRunsFarMargin = 4;

double ProfileMean(std::span<const std::int16_t> profile)
{
    double sum = 0.0;
    for (const std::int16_t v : profile)
        sum += v;
    return profile.empty() ? 0.0 : sum / static_cast<double>(profile.size());
}

// Higher minus lower neighbours of column c; a neighbour before the
// profile's start (the stem side) counts neither way.
int NeighbourBalance(std::span<const std::int16_t> profile, int c)
{
    const int n = static_cast<int>(profile.size());
    int balance = 0;
    for (int d = 1; d <= kRunsMinimumReach; ++d)
        for (const int k : {c - d, c + d}) {
            if (k < 0 || k >= n)
                continue;
            if (profile[k] > profile[c])
                ++balance;
            else if (profile[k] < profile[c])
                --balance;
        }
    return balance;
}

} // namespace

int CLocNote::WidthByRuns(std::span<const std::int16_t> profile, int wf, int trialHeight)
{
    const int n = static_cast<int>(profile.size());
    if (n == 0)
        return 0;
    const int level = std::min(RoundHalfUp(ProfileMean(profile)), (trialHeight + 1) / 2 + 1);
    int c = std::min((trialHeight + 2) / 4, n - 1);
    while (c + 1 < n && profile[c + 1] >= level)
        ++c;
    const int width = c + 1;
    if (width < 4 * wf / 3)
        return width;
    const int last = std::min((5 * wf + 2) / 4, n - kRunsFarMargin);
    for (int k = (3 * wf + 2) / 4; k < last; ++k)
        if (NeighbourBalance(profile, k) > kRunsMinimumMargin)
            return k + 1;
    return width;
}

int CLocNote::WidthByMean(std::span<const std::int16_t> profile, int wh)
{
    const int n = static_cast<int>(profile.size());
    if (n == 0)
        return 0;
    const int level = RoundHalfUp(ProfileMean(profile)) - 1;
    const int farGap = (3 * wh + 3) / 5;
    int candidate = 0;
    int width = n - 1; // a walk reaching the far end ends one column before it
    bool previousIn = false;
    for (int c = 0; c < n; ++c) {
        const bool in = profile[c] >= level;
        if (!in && (c == 0 || previousIn)) {
            if (candidate != 0 && c >= farGap) {
                width = c;
                break;
            }
            candidate = c;
        }
        previousIn = in;
    }
    if (candidate > 0 && std::abs(width - wh) >= std::abs(candidate - wh) - 1)
        width = candidate;
    const int from = (3 * wh + 2) / 4;
    if (width >= (3 * wh - 1) / 2 && from > 0 && from < n)
        for (int c = from; c < n; ++c)
            if (profile[c] > profile[c - 1]) {
                width = c;
                break;
            }
    return width;
}
