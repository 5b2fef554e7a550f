#include "recognition/pages/staff_detection/long_runs.h"

#include "recognition/pages/page/recognition_page.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

// The first drop of short runs: the mean extent over 8 (a shift by 3).
constexpr int kFirstDropShift = 3;
// The second drop divides the mean extent by 5 while it is below half the
// width, by 3 below two thirds of it, else by 2.
constexpr int kNarrowLinesDivisor = 5;
constexpr int kMiddleLinesDivisor = 3;
constexpr int kWideLinesDivisor = 2;
// The second limit: above two thirds of the width the lines are wide.
constexpr int kWideLinesNumerator = 2;
constexpr int kWideLinesWidthDivisor = 3;
// At most this many clusters of the distances between neighbours.
constexpr int kMaxNeighbourClusters = 10;
// A distance cluster names the line distance with more than 4 members.
constexpr int kClusterMembers = 4;
// The least tolerance of a distance cluster, in pixels (or RecUnit).
constexpr int kClusterTolerance = 3;
// An entry farther than RecDpi / 16 + max(RecDpi / 8, line distance) from
// its neighbours is isolated.
constexpr int kIsolationDivisor = 16;
constexpr int kIsolationDistanceDivisor = 8;

// Copies the entries whose index `keep` names into slots 1.. and sets the
// count to their number + 1.
void KeepEntries(LongRunTable& table, const std::vector<int>& keep)
{
    int slot = 1;
    for (const int i : keep) {
        if (i != slot)
            std::memcpy(table.entries[slot], table.entries[i], sizeof(LongRun));
        ++slot;
    }
    table.entries[0][kLongRunCount] = static_cast<std::int16_t>(slot);
}

// A cluster of distances: their sum and number.
struct NeighbourCluster {
    int sum = 0;
    int members = 0;
    int Value() const { return RoundedMean(sum, members); }
};

// The index of the most frequent cluster, the later one on ties, leaving
// out `skip`; -1 when there is none.
int MostFrequent(const std::vector<NeighbourCluster>& clusters, int skip)
{
    int best = -1;
    for (int c = 0; c < static_cast<int>(clusters.size()); ++c)
        if (c != skip && (best < 0 || clusters[c].members >= clusters[best].members))
            best = c;
    return best;
}

// The cluster's value when it names the line distance: more than 4
// members and a value between RecUnit and RecSixth; else 0.
int LineDistanceOf(const CRecognitionPage& page, const std::vector<NeighbourCluster>& clusters,
                   int c)
{
    if (c < 0 || clusters[c].members <= kClusterMembers)
        return 0;
    const int value = clusters[c].Value();
    return value > page.RecUnit() && value < page.RecSixth() ? value : 0;
}

} // namespace

void DropShortLongRuns(LongRunTable& table, int limit)
{
    std::vector<int> keep;
    const int count = table.entries[0][kLongRunCount];
    for (int i = 1; i < count; ++i)
        if (LongRunExtent(table.entries[i]) > limit)
            keep.push_back(i);
    KeepEntries(table, keep);
}

int FirstShortRunLimit(const LongRunTable& table)
{
    return table.entries[0][kLongRunMeanExtent] >> kFirstDropShift;
}

int SecondShortRunLimit(const CRecognitionPage& page, const LongRunTable& table)
{
    const int e = table.entries[0][kLongRunMeanExtent];
    const int width = page.Width();
    if (e < width / 2)
        return e / kNarrowLinesDivisor;
    if (e < kWideLinesNumerator * width / kWideLinesWidthDivisor)
        return e / kMiddleLinesDivisor;
    return e / kWideLinesDivisor;
}

void DropIsolatedLongRuns(const CRecognitionPage& page, LongRunTable& table)
{
    std::int16_t* header = table.entries[0];
    const int count = header[kLongRunCount];
    const int tolerance = std::max<int>(page.RecUnit(), kClusterTolerance);
    std::vector<NeighbourCluster> clusters;
    for (int i = 1; i + 1 < count; ++i) {
        const LongRun& a = table.entries[i];
        const LongRun& b = table.entries[i + 1];
        const std::array<int, 3> d{b[kRunLeftRow] - a[kRunLeftRow], b[kRunRightRow] - a[kRunRightRow],
                                   b[kRunRow] - a[kRunRow]};
        const int mean = RoundedMean(d[0] + d[1] + d[2], 3);
        const auto joins = [&](const NeighbourCluster& c) {
            const int value = c.Value();
            return std::all_of(d.begin(), d.end(),
                               [&](int v) { return std::abs(v - value) <= tolerance; });
        };
        const auto found = std::find_if(clusters.begin(), clusters.end(), joins);
        if (found != clusters.end()) {
            found->sum += mean;
            ++found->members;
            continue;
        }
        if (static_cast<int>(clusters.size()) == kMaxNeighbourClusters)
            clusters.erase(std::min_element(clusters.begin(), clusters.end(),
                                            [](const NeighbourCluster& x, const NeighbourCluster& y) {
                                                return x.members < y.members;
                                            }));
        clusters.push_back(NeighbourCluster{mean, 1});
    }
    const int first = MostFrequent(clusters, -1);
    header[kLongRunDistance] = static_cast<std::int16_t>(LineDistanceOf(page, clusters, first));
    const int second = LineDistanceOf(page, clusters, MostFrequent(clusters, first));
    header[kLongRunSmallDistance] =
        static_cast<std::int16_t>(second != 0 ? std::min<int>(header[kLongRunDistance], second) : 0);

    const int t =
        page.RecDpi() / kIsolationDivisor +
        std::max<int>(page.RecDpi() / kIsolationDistanceDivisor, header[kLongRunDistance]);
    const auto row = [&](int i) { return static_cast<int>(table.entries[i][kRunRow]); };
    int start = 1;
    while (start + 1 < count && row(start + 1) - row(start) > t)
        ++start;
    std::vector<int> keep;
    for (int i = start; i < count; ++i) {
        const bool farAbove = !keep.empty() && row(i) - row(keep.back()) > t;
        const bool farBelow = i + 1 < count && row(i + 1) - row(i) > t;
        // An inner entry is isolated when far from both neighbours, the
        // last one when far below its predecessor.
        if (farAbove && (farBelow || i + 1 == count))
            continue;
        keep.push_back(i);
    }
    KeepEntries(table, keep);
}
