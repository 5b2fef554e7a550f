// FindPeakRegion: a region of a column profile around a strong column.

#include "recognition/signs/clef_search.h"

#include <algorithm>

namespace
{

// Weak columns (in (5t / 6, t]) end the region when more than t >> 2 of
// them gather; a strong column divides their count by 4.
constexpr int kWeakNumerator = 5;
constexpr int kWeakDenominator = 6;
constexpr int kWeakShift = 2;

} // namespace

int FindPeakRegion(std::span<const std::int16_t> profile, int n, int t, int& start, int& end,
                   int& peak)
{
    n = std::min(n, static_cast<int>(profile.size()));
    const int s = start;
    if (s < 0 || s >= n || profile[static_cast<std::size_t>(s)] <= t)
        return -1;
    const auto at = [&](int i) { return int{profile[static_cast<std::size_t>(i)]}; };
    int largest = at(s);
    peak = s;
    int left = s;
    while (left > 0 && at(left - 1) > t) {
        --left;
        if (at(left) > largest) {
            largest = at(left);
            peak = left;
        }
    }
    const int weak = kWeakNumerator * t / kWeakDenominator;
    int weakCount = 0;
    int last = s;
    for (int i = s + 1; i < n; ++i) {
        const int v = at(i);
        if (v <= weak)
            break;
        if (v <= t) {
            if (++weakCount > (t >> kWeakShift))
                break;
        } else {
            weakCount >>= kWeakShift;
        }
        last = i;
        if (v > largest) {
            largest = v;
            peak = i;
        }
    }
    start = left;
    end = last;
    return largest;
}
