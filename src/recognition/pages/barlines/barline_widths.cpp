// The thin and thick classification of the barlines of a system.

#include "recognition/pages/barlines/barline_columns.h"

#include "recognition/pages/page/recognition_page.h"

#include <algorithm>
#include <vector>

namespace
{

// Clusters of barline widths kept at once.
constexpr int kMaxWidthClusters = 10;

struct WidthCluster {
    int value;
    int count;
};

// The cluster with the largest count other than `skip` (the first of equal
// counts), or -1.
int LargestCluster(const std::vector<WidthCluster>& clusters, int skip)
{
    int best = -1;
    for (int i = 0; i < static_cast<int>(clusters.size()); ++i)
        if (i != skip && (best < 0 || clusters[i].count > clusters[best].count))
            best = i;
    return best;
}

// Folds into cluster `into` every other cluster whose value lies less than
// `reach` from its value, keeping `into` and `other` on the clusters they
// named (`other` is meaningless once folded); returns whether one was
// folded.
bool FoldNear(std::vector<WidthCluster>& clusters, int& into, int& other, int reach)
{
    bool folded = false;
    for (int i = 0; i < static_cast<int>(clusters.size());) {
        if (i == into || std::abs(clusters[i].value - clusters[into].value) >= reach) {
            ++i;
            continue;
        }
        clusters[into].count += clusters[i].count;
        clusters.erase(clusters.begin() + i);
        if (into > i)
            --into;
        if (other > i)
            --other;
        folded = true;
    }
    return folded;
}

} // namespace

void ClassifyBarlineWidths(CRecognitionPage& page, int first, int end)
{
    PageBarlines* barlines = page.BarlineBuffer();
    first = std::max(first, 0);
    end = std::min(end, kMaxPageStaves);
    if (barlines == nullptr || first >= end)
        return;
    const int u = page.RecUnit();
    const int n = end - first;
    // 1. Width clusters.
    const int joinReach = std::clamp((u + 1) / 2, 1, 2);
    std::vector<WidthCluster> clusters;
    int rows = 0;
    for (int s = first; s < end; ++s) {
        const BarlineBlock& block = barlines->blocks[s];
        const int count = std::min(block.Count(), kBarlineRowsPerStaff);
        rows = std::max(rows, count);
        for (int i = 1; i < count; ++i) {
            if (block.rows[i].kind == kBarNone)
                continue;
            const int width = block.rows[i].right - block.rows[i].left;
            auto near = std::find_if(clusters.begin(), clusters.end(), [&](const WidthCluster& c) {
                return std::abs(c.value - width) < joinReach;
            });
            if (near != clusters.end()) {
                near->value = (width + near->count * near->value + (near->count + 1) / 2) /
                              (near->count + 1);
                ++near->count;
                continue;
            }
            if (static_cast<int>(clusters.size()) == kMaxWidthClusters) {
                // The least frequent goes, the last of equal counts.
                int smallest = 0;
                for (int c = 1; c < kMaxWidthClusters; ++c)
                    if (clusters[c].count <= clusters[smallest].count)
                        smallest = c;
                clusters.erase(clusters.begin() + smallest);
            }
            clusters.push_back(WidthCluster{width, 1});
        }
    }
    // 2. Merging.
    const int foldReach = std::clamp(u - (u + 2) / 4, 2, 3);
    int a = -1;
    int b = -1;
    for (;;) {
        a = LargestCluster(clusters, -1);
        b = LargestCluster(clusters, a);
        if (b < 0 || clusters[b].count == 0)
            break;
        if (!FoldNear(clusters, a, b, foldReach) && !FoldNear(clusters, b, a, foldReach))
            break;
    }
    // 3. Two widths apart: thick above the cut; 4. otherwise all thin.
    int cut = -1;
    if (b >= 0 && clusters[b].count > 0) {
        const int va = clusters[a].value;
        const int vb = clusters[b].value;
        if (std::abs(va - vb) >= std::max(3, 3 * std::min(va, vb) / 4))
            cut = (va + vb + 1) / 2;
    }
    for (int i = 1; i < rows; ++i) {
        int empty = 0;
        int wide = 0;
        for (int s = first; s < end; ++s) {
            const BarlineRow& row = barlines->blocks[s].rows[i];
            empty += row.kind == kBarNone ? 1 : 0;
            wide += row.right - row.left > cut ? 1 : 0;
        }
        if (empty >= n)
            continue;
        const std::int16_t kind = cut >= 0 && wide >= n / 2 + 1 ? kBarThick : kBarThin;
        for (int s = first; s < end; ++s) {
            BarlineRow& row = barlines->blocks[s].rows[i];
            row.kind = static_cast<std::int16_t>((row.kind & ~kBarClassifiedBits) | kind);
        }
    }
}
