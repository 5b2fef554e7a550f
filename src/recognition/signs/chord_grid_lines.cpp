// The lines of a diagram grid: fret lines from the row projection, string
// lines from the column projection, and the evening-out of either run.

#include "recognition/signs/chord_diagram_steps.h"

#include "recognition/pages/page/recognition_page.h"
#include "recognition/signs/column_operations.h"

#include <algorithm>
#include <cstdlib>

namespace
{

// A fret row holds ink over at least 5/8 of the grid's width, or a quarter
// of the way from the mean count to the largest.
constexpr int kFretWidthEighths = 5;
// The first fret line (the nut) takes weaker rows within 2 units of its start.
constexpr int kNutUnits = 2;
// A line thicker than max(J / 2, 2 units) is narrowed to its strongest rows,
// those within an eighth of the largest count.
constexpr int kThickUnits = 2;
constexpr int kStrongShift = 3;
constexpr int kStrongRound = 4;
// A line stays when thinner than min(J/2 + J/8, 3 units).
constexpr int kThinUnits = 3;
// Rows from 3/4 of the threshold on count as the halo of a line.
constexpr int kHaloShift = 2;
// String columns hold ink over 5/8 of the grid's height.
constexpr int kStringHeightEighths = 5;
// The distances between lines form at most this many clusters.
constexpr int kMaxLineClusters = 20;

struct Cluster {
    int mean = 0;
    int count = 0;
};

// The commonest distance between the lines' centres (the larger on equal
// counts); 0 without samples.
int CommonDistance(const std::vector<GridLine>& lines, int hint, int unit)
{
    std::vector<Cluster> clusters;
    const auto add = [&](int sample) {
        for (Cluster& c : clusters)
            if (std::abs(sample - c.mean) <= unit) {
                c.mean = (sample + c.mean * c.count + ((c.count + 1) >> 1)) / (c.count + 1);
                ++c.count;
                return;
            }
        if (static_cast<int>(clusters.size()) < kMaxLineClusters)
            clusters.push_back({sample, 1});
    };
    for (std::size_t i = 1; i < lines.size(); ++i) {
        add(lines[i].Centre() - lines[i - 1].Centre());
        if (i >= 2 && lines[i].Centre() - lines[i - 2].Centre() < hint + (hint >> 1))
            add(lines[i].Centre() - lines[i - 2].Centre());
    }
    int best = 0;
    int count = 0;
    for (const Cluster& c : clusters)
        if (c.count > count || (c.count == count && c.mean > best)) {
            best = c.mean;
            count = c.count;
        }
    return best;
}

} // namespace

std::vector<GridLine> FindFretLines(const CRecognitionPage& page, const SRect& grid, int j,
                                    std::span<std::int16_t> profile)
{
    std::vector<GridLine> lines;
    const int u = page.RecUnit();
    const ProjectionStats stats = ProjectRows(page, grid, profile);
    const int n = stats.count;
    const int w = grid.right - grid.left;
    const int thr = std::max(w * kFretWidthEighths / 8, stats.mean + ((stats.max - stats.mean) >> 2));
    const auto count = [&](int r) { return static_cast<int>(profile[static_cast<std::size_t>(r)]); };
    int before = 0;
    int r = 0;
    while (r < n && count(r) < thr)
        ++r;
    while (r < n && static_cast<int>(lines.size()) < kMaxGridLines) {
        const int start = r;
        const bool nut = lines.empty();
        while (r < n && (count(r) >= thr || (nut && r - start < kNutUnits * u && count(r) >= thr >> 1)))
            ++r;
        GridLine line{start, r};
        if (line.end - line.start > std::max(j >> 1, kThickUnits * u)) {
            int peak = start;
            int largest = 0;
            for (int k = start; k < line.end; ++k)
                if (count(k) > largest) {
                    largest = count(k);
                    peak = k;
                }
            const int strong = largest - ((largest + kStrongRound) >> kStrongShift);
            int end = peak;
            while (end < line.end && count(end) >= strong)
                ++end;
            line = {peak, std::max(end, peak + 1)};
        }
        // The halo after the line: rows just below the threshold.
        int halo = 0;
        while (r < n && count(r) < thr) {
            if (count(r) >= thr - (thr >> kHaloShift))
                ++halo;
            ++r;
        }
        const int thickness = line.end - line.start;
        // A line with near ink on both sides lies inside a blob (dots, a
        // barre), not on a fret.
        const bool blob = before > (u >> 1) && halo > (u >> 1) && before + halo >= thickness + u;
        if (thickness < std::min((j >> 1) + (j >> 3), kThinUnits * u) && !blob)
            lines.push_back({grid.top + line.start, grid.top + line.end});
        before = halo;
    }
    return lines;
}

std::vector<GridLine> FindStringLines(const CRecognitionPage& page, const SRect& grid,
                                      std::span<std::int16_t> profile)
{
    std::vector<GridLine> lines;
    const ProjectionStats stats = ProjectColumns(page, grid, profile);
    const int h = grid.bottom - grid.top;
    const int thr = h * kStringHeightEighths / 8;
    int c = 0;
    while (c < stats.count && static_cast<int>(lines.size()) < kMaxGridLines) {
        if (profile[static_cast<std::size_t>(c)] <= thr) {
            ++c;
            continue;
        }
        const int start = c;
        while (c < stats.count && profile[static_cast<std::size_t>(c)] > thr)
            ++c;
        lines.push_back({grid.left + start, grid.left + c});
    }
    return lines;
}

void RegularizeLines(std::vector<GridLine>& lines, int hint, int unit)
{
    const int f = CommonDistance(lines, hint, unit);
    if (f <= 0)
        return;
    // A first line split in three close strokes keeps its last.
    if (lines.size() >= 3 && lines[1].start - lines[0].start <= f >> 1 && lines[2].start - lines[1].start <= f >> 1 &&
        lines[2].start - lines[0].start <= (3 * f) >> 2)
        lines.erase(lines.begin(), lines.begin() + 2);
    // A line squeezed between two others at the common distance is a stray.
    for (std::size_t i = 1; lines.size() > 3 && i + 1 < lines.size();) {
        const int d1 = lines[i].start - lines[i - 1].start;
        const int d2 = lines[i + 1].start - lines[i].start;
        const int off = std::abs(d1 + d2 - f);
        const bool close = d1 < f - unit && d2 < f - unit && off < unit;
        const bool inside = d1 < f && d2 < f && f - d1 >= off && f - d2 >= off;
        if (close || inside)
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
    // A line lost between two neighbours 2f apart comes back.
    for (std::size_t i = 0; lines.size() > 2 && i + 1 < lines.size(); ++i) {
        const int d = lines[i + 1].start - lines[i].start;
        if (std::abs(d - 2 * f) < std::min((f + 1) >> 1, 2 * unit)) {
            const GridLine middle{(lines[i].start + lines[i + 1].start) / 2, (lines[i].end + lines[i + 1].end) / 2};
            lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(i + 1), middle);
            ++i;
        }
    }
}
