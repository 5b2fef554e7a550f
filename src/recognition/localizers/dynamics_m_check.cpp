// The m check: three column peaks (the m's three downstrokes) in the left
// half, no gap between the first and the third, and the arches between
// them starting level with the first stroke's top.
#include "recognition/localizers/dynamics_checks.h"
#include "recognition/localizers/dynamics_ink.h"

#include <cmath>

using namespace dynamics_ink;

namespace
{

// A downstroke's column holds at least this many line spacings of ink.
constexpr double kMPeakSpacings = 0.8;
// Downstrokes stand more than this many line spacings apart.
constexpr double kMPeakGapSpacings = 0.3;
// An arch begins within this many line spacings of the first stroke's top.
constexpr double kMArchLevelSpacings = 0.3;
constexpr int kMStrokes = 3;

int FirstInkFrom(const CRecognitionPage& page, int x, int y)
{
    const PageRun run = ColumnRunAt(page, x, y);
    return run.black ? run.start : run.end;
}

} // namespace

bool DynamicsMCheck(const CRecognitionPage& page, const LRect& t, double s)
{
    const LRect half{t.left, t.top, std::min(t.right, (t.left + t.right) / 2 + 2), t.bottom};
    const std::vector<int> p = Columns(page, half);
    const int n = static_cast<int>(p.size());
    const int threshold = static_cast<int>(kMPeakSpacings * s);
    int peaks = 0;
    int previous = -1;
    int topY = 0;
    auto at = [&](int i) { return p[static_cast<std::size_t>(i)]; };
    for (int j = 2; j < t.Width() / 2 && j + 2 < n; ++j) {
        if (peaks >= 1 && peaks < kMStrokes && at(j) == 0)
            return false;
        const int v = at(j);
        const bool peak = v >= threshold && v >= at(j - 2) && v >= at(j - 1) && v >= at(j + 1) && v >= at(j + 2) &&
                          (previous < 0 || j - previous > kMPeakGapSpacings * s);
        if (!peak)
            continue;
        if (++peaks > kMStrokes)
            return false;
        if (peaks == 1) {
            topY = FirstInkFrom(page, half.left + j, t.top);
        } else {
            const int arch = FirstInkFrom(page, half.left + (j + previous) / 2, topY);
            if (std::abs(arch - topY) > kMArchLevelSpacings * s)
                return false;
        }
        previous = j;
    }
    return peaks >= kMStrokes;
}
