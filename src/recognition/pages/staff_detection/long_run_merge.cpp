#include "recognition/pages/staff_detection/long_runs.h"

#include "recognition/pages/page/recognition_page.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

// At most this many clusters of line distances.
constexpr int kMaxDistanceClusters = 20;
// Only neighbours both wider than a quarter of the page are measured.
constexpr int kWideRunDivisor = 4;
// A line distance lies below RecDpi / 8.
constexpr int kLineDistanceDivisor = 8;
// Fewer long runs than this give no estimate.
constexpr int kLeastRunsForEstimate = 3;
// Without an estimate the merge distance is RecDpi / 128 + RecDpi / 32,
// corrected by resolution (below).
constexpr int kMergeFineDivisor = 128;
constexpr int kMergeCoarseDivisor = 32;
// Resolutions of the corrections: above 512 dpi, from 306, from 206.
constexpr int kHighDpi = 512;
constexpr int kMiddleDpi = 306;
constexpr int kLowDpi = 206;
// Below 206 dpi the merge distance grows by 2.
constexpr int kLowDpiCorrection = -2;
// The merge score of a row difference: 0 below l, 1 below a, 2 from a on;
// entries whose three scores add up to less than 5 lie on one line.
constexpr int kMergeScoreLimit = 5;
// The least l.
constexpr int kLeastInnerDistance = 5;
// The inner distance l is the merge distance less a quarter; the spacing
// estimate is the cluster value less a quarter of it (rounded).
constexpr int kMergeQuarterDivisor = 4;
// The resolution corrections: RecDpi >> 6, cleared of its low 3 bits above
// 512 dpi and of its low 2 bits from 306.
constexpr int kDpiCorrectionShift = 6;
constexpr int kHighDpiMask = ~7;
constexpr int kMiddleDpiMask = ~3;

struct DistanceCluster {
    int value = 0;
    int members = 0;
};

// The merge distance without an estimate from the page.
int DefaultMergeDistance(const CRecognitionPage& page)
{
    const int dpi = page.RecDpi();
    int correction = kLowDpiCorrection;
    if (dpi > kHighDpi)
        correction = (dpi >> kDpiCorrectionShift) & kHighDpiMask;
    else if (dpi >= kMiddleDpi)
        correction = (dpi >> kDpiCorrectionShift) & kMiddleDpiMask;
    else if (dpi >= kLowDpi)
        correction = 0;
    return dpi / kMergeFineDivisor + dpi / kMergeCoarseDivisor - correction;
}

// 0 for a row difference below l, 1 below a, 2 from a on.
int MergeScore(int difference, int l, int a)
{
    const int d = std::abs(difference);
    return d < l ? 0 : d < a ? 1 : 2;
}

} // namespace

int EstimateLineDistance(const CRecognitionPage& page, const LongRunTable& table)
{
    const int count = table.entries[0][kLongRunCount];
    if (count - 1 < kLeastRunsForEstimate)
        return 0;
    const int u = page.RecUnit();
    const int wide = page.Width() / kWideRunDivisor;
    std::vector<DistanceCluster> clusters;
    for (int i = 1; i + 1 < count; ++i) {
        const LongRun& a = table.entries[i];
        const LongRun& b = table.entries[i + 1];
        if (LongRunExtent(a) <= wide || LongRunExtent(b) <= wide)
            continue;
        const int d = ((b[kRunLeftRow] - a[kRunLeftRow]) + (b[kRunRightRow] - a[kRunRightRow])) / 2;
        if (d <= u || d >= page.RecDpi() / kLineDistanceDivisor)
            continue;
        const auto near = std::find_if(clusters.begin(), clusters.end(), [&](const DistanceCluster& c) {
            return std::abs(c.value - d) <= (u + 1) / 2;
        });
        if (near != clusters.end()) {
            near->value = (near->value + d + 1) / 2;
            ++near->members;
        } else if (static_cast<int>(clusters.size()) < kMaxDistanceClusters) {
            clusters.push_back(DistanceCluster{d, 1});
        }
    }
    std::stable_sort(clusters.begin(), clusters.end(),
                     [](const DistanceCluster& x, const DistanceCluster& y) { return x.value < y.value; });
    const DistanceCluster* best = nullptr;
    for (const DistanceCluster& c : clusters)
        if (c.value + (c.value + 1) / 2 > u && (best == nullptr || c.members > best->members))
            best = &c;
    return best != nullptr ? best->value - (best->value + 2) / kMergeQuarterDivisor : 0;
}

void MergeLongRuns(const CRecognitionPage& page, LongRunTable& table)
{
    std::int16_t* header = table.entries[0];
    const int estimate = EstimateLineDistance(page, table);
    int a = 0;
    if (estimate != 0) {
        header[kLongRunMergeDistance] = static_cast<std::int16_t>(estimate);
        a = estimate - page.RecUnit();
    } else {
        a = DefaultMergeDistance(page);
        header[kLongRunMergeDistance] = static_cast<std::int16_t>(a);
    }
    int l = a - a / kMergeQuarterDivisor;
    if (l < kLeastInnerDistance)
        l = kLeastInnerDistance;
    const int count = header[kLongRunCount];
    if (count <= 1)
        return;
    int current = 1;
    for (int next = 2; next < count; ++next) {
        const LongRun& c = table.entries[current];
        const LongRun& n = table.entries[next];
        const int score = MergeScore(n[kRunLeftRow] - c[kRunLeftRow], l, a) +
                          MergeScore(n[kRunRightRow] - c[kRunRightRow], l, a) +
                          MergeScore(n[kRunRow] - c[kRunRow], l, a);
        if (score < kMergeScoreLimit) {
            // One line: the wider entry stands for it.
            if (LongRunExtent(n) > LongRunExtent(c))
                std::memcpy(table.entries[current], n, sizeof(LongRun));
            continue;
        }
        ++current;
        if (current != next)
            std::memcpy(table.entries[current], n, sizeof(LongRun));
    }
    header[kLongRunCount] = static_cast<std::int16_t>(current + 1);
}
