// The grouping of stroke columns into diagram grids: from each column, the
// strokes that follow at the typical distance, with strays between them
// dropped, until the grid has as many strings as the option asks.

#include "recognition/signs/chord_diagrams.h"

#include "recognition/pages/page/recognition_page.h"
#include "recognition/signs/column_operations.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace
{

// The typical gap is kept when below 1 3/4 line spacings.
constexpr int kGapLimitQuarters = 7;
// A typical gap needs at least this many samples and units.
constexpr int kGapSamples = 2;
constexpr int kGapUnits = 2;
// Samples of the typical gap form at most this many clusters.
constexpr int kMaxGapClusters = 20;
// Two of the first four gaps may count as one missing string.
constexpr int kDoubleGapCounts = 4;
// From five gaps on, a gap off by a quarter ends the grid.
constexpr int kRegularGaps = 5;
// The clear space between strokes is tested from six gaps on.
constexpr int kSpaceTestGaps = 5;
// No top is above this.
constexpr int kNoTop = 0x7fff;

// A stroke column of list 0: x, width, top y, height.
struct Stroke {
    std::int16_t* item;
    int X() const { return item[0]; }
    int Width() const { return item[1]; }
    int Top() const { return item[2]; }
    int Height() const { return item[3]; }
    int Bottom() const { return item[2] + item[3]; }
    bool Dropped() const { return item[1] == 0 && item[3] == 0; }
    void Drop() const { item[1] = item[3] = 0; }
    int Centre() const { return item[0] + ((item[1] + 1) >> 1); }
};

struct GapCluster {
    int mean = 0;
    int count = 0;
};

// Adds `sample` to the first cluster within `tolerance` of it, or starts a
// new one; false once the clusters are full.
bool AddSample(std::vector<GapCluster>& clusters, int sample, int tolerance)
{
    for (GapCluster& c : clusters)
        if (std::abs(sample - c.mean) <= tolerance) {
            c.mean = (sample + c.mean * c.count + ((c.count + 1) >> 1)) / (c.count + 1);
            ++c.count;
            return true;
        }
    clusters.push_back({sample, 1});
    return static_cast<int>(clusters.size()) < kMaxGapClusters;
}

// The stroke columns of the list's batch, in order.
class CStrokes
{
public:
    explicit CStrokes(RectList& list)
    {
        for (int i = list.BatchStart(); i + kRectListItem <= list.SafeEnd(); i += kRectListItem)
            m_Items.push_back(Stroke{list.At(i)});
    }
    int Count() const { return static_cast<int>(m_Items.size()); }
    Stroke At(int k) const { return m_Items[static_cast<std::size_t>(k)]; }
    // The next column after k not dropped; Count() when none.
    int Next(int k) const
    {
        for (++k; k < Count() && At(k).Dropped(); ++k) {
        }
        return k;
    }
    // Drops column k unless it is the list's last.
    bool Drop(int k) const
    {
        if (k + 1 >= Count())
            return false;
        At(k).Drop();
        return true;
    }

private:
    std::vector<Stroke> m_Items;
};

// Whether a string line stands a typical gap left of column i, level with
// it: the grid would be the tail of one with more strings than asked for.
bool ContinuesARun(const CStrokes& strokes, int i, int g, int u)
{
    int before = i - 1;
    while (before >= 0 && strokes.At(before).Dropped())
        --before;
    if (before < 0)
        return false;
    const Stroke P = strokes.At(before);
    const Stroke N = strokes.At(i);
    return std::abs(N.X() - P.X() - g) < u && N.Top() < P.Bottom() && P.Top() < N.Bottom();
}

} // namespace

int TypicalGap(const RectList& columns, int spacing, int start, int unit)
{
    std::vector<GapCluster> clusters;
    int doubles = 0;
    const int tolerance = (unit + 1) >> 1;
    const int end = columns.SafeEnd();
    const auto centre = [&](int i) { return columns.At(i)[0] + ((columns.At(i)[1] + 1) >> 1); };
    bool open = true;
    for (int i = start; open && i + 2 * kRectListItem <= end; i += kRectListItem) {
        const int next = i + kRectListItem;
        if (i > start) {
            // A stroke split in two: the span across it is a sample.
            const int across = centre(next) - centre(i - kRectListItem);
            if (across > 0 && across < spacing + (spacing >> 1)) {
                ++doubles;
                open = AddSample(clusters, across, tolerance);
            }
        }
        const int d = centre(next) - centre(i);
        if (d > 2 * spacing)
            break;
        if (open && d > 0)
            open = AddSample(clusters, d, tolerance);
    }
    if (clusters.empty())
        return 0;
    const GapCluster* best = &clusters[0];
    for (std::size_t k = 1; k < clusters.size(); ++k) {
        const GapCluster& c = clusters[k];
        const bool more = c.count > best->count && c.mean > kGapUnits * unit;
        const bool wider = c.count == best->count && c.mean > best->mean && doubles < c.count;
        const bool real = c.count >= best->count - 1 && best->mean < kGapUnits * unit && c.mean > kGapUnits * unit;
        if (more || wider || real)
            best = &c;
    }
    return best->count >= kGapSamples && best->mean >= kGapUnits * unit ? best->mean : 0;
}

int GroupStringLines(ChordDiagramScan& scan, const SRect& search, int spacing)
{
    const CRecognitionPage& page = scan.m_Page;
    RectList list(scan.m_Lists.m_Strokes);
    RectList diagrams(scan.m_Lists.m_ChordDiagrams);
    const CStrokes strokes(list);
    const int u = page.RecUnit();
    const int wanted = scan.m_nStrings - 1;
    const int a = spacing;
    int i = strokes.Next(-1);
    while (i < strokes.Count()) {
        const int typical = TypicalGap(list, a, list.BatchStart() + i * kRectListItem, u);
        const int g = typical > 0 && typical < (a * kGapLimitQuarters) / 4 ? typical : a;
        int n = 0;
        int minTop = kNoTop;
        int maxBottom = 0;
        int p = i;
        int k = strokes.Next(p);
        while (k < strokes.Count()) {
            Stroke P = strokes.At(p);
            // 1: the fit test, until the first string is counted and past
            // the last.
            if (n == 0 || n > wanted || wanted < 0) {
                const int tol = std::max(g >> 1, u);
                bool walked = true;
                while (walked && k < strokes.Count()) {
                    walked = false;
                    const Stroke N = strokes.At(k);
                    const int gap = N.X() - P.X();
                    bool fits = false;
                    if (gap >= g - tol) {
                        const bool overlap = N.Top() < P.Bottom() && P.Top() < N.Bottom();
                        if (gap >= 2 * g || std::abs(gap - g) < u || overlap)
                            fits = true;
                        else if (n > 1) {
                            const int low = std::max(0, minTop - u);
                            const int high = std::min(maxBottom + u, page.Height());
                            fits = P.Top() > low && P.Bottom() < high && N.Top() > low && N.Bottom() < high;
                        }
                    }
                    if (fits || !strokes.Drop(k))
                        break;
                    k = strokes.Next(k);
                    walked = k < strokes.Count() && strokes.At(k).X() <= P.X() + 2 * g + 2 * u;
                }
                if (k >= strokes.Count())
                    break;
            }
            // 2: pruning strays between the strings.
            if (n > 1 && strokes.At(k).Bottom() + u < P.Top() && strokes.Drop(k)) {
                k = strokes.Next(k);
                if (k >= strokes.Count())
                    break;
            }
            int k2 = strokes.Next(k);
            if (k2 < strokes.Count()) {
                const int off = std::abs(strokes.At(k).X() - P.X() - g);
                const int off2 = std::abs(strokes.At(k2).X() - P.X() - g);
                if (off > off2 && off2 < std::min(g >> 1, 2 * u) && strokes.Drop(k)) {
                    k = k2;
                    k2 = strokes.Next(k);
                }
            }
            if (k2 < strokes.Count()) {
                const Stroke N = strokes.At(k);
                const Stroke N2 = strokes.At(k2);
                if (std::abs(N.X() - P.X() - g) >= std::abs(N2.X() - P.X() - g) &&
                    std::abs(N.Height() - P.Height()) > std::abs(N2.Height() - P.Height()) && strokes.Drop(k))
                    k = k2;
            }
            const Stroke N = strokes.At(k);
            const int gap = N.X() - P.X();
            // 3: the grid's ends.
            int step = 1;
            if (n < kDoubleGapCounts && std::abs(gap - 2 * g) < u) {
                step = 2;
            } else {
                if ((n == wanted || wanted < 0 || n == 0) && gap - g > std::max((g + 1) / 3, u))
                    break;
                if (n >= kRegularGaps && std::abs(gap - g) > std::max((g + 2) / 4, u))
                    break;
            }
            // 4: counted.
            n += step;
            minTop = std::min(minTop, P.Top());
            maxBottom = std::max(maxBottom, P.Bottom());
            // 5: the clear space between wide-apart strings holds fret lines.
            if (n > kSpaceTestGaps) {
                const int space = N.X() - (P.X() + P.Width());
                SRect window{};
                SetSRect(window, P.X(), std::min(P.Top(), N.Top()), N.X() + N.Width(),
                         std::max(P.Bottom(), N.Bottom()));
                const ProjectionStats stats = ProjectColumns(page, window, scan.m_Lists.m_Profile);
                int empty = 0;
                for (int x = P.X() + P.Width(); x < N.X() && x - window.left < stats.count; ++x)
                    if (scan.m_Lists.m_Profile[static_cast<std::size_t>(x - window.left)] == 0)
                        ++empty;
                const bool narrow = space <= std::min(g - u, 2 * g / 3);
                if (narrow || (empty > 0 && std::abs(gap - g) >= ((u + 1) >> 2)) || empty >= (space - empty) >> 1) {
                    --n;
                    break;
                }
            }
            p = k;
            k = strokes.Next(p);
        }
        if (n > 0 && (n == wanted || wanted < 0) && !ContinuesARun(strokes, i, g, u)) {
            const Stroke first = strokes.At(i);
            const Stroke last = strokes.At(p);
            int top = kNoTop;
            int bottom = 0;
            for (int c = i; c <= p; c = strokes.Next(c)) {
                top = std::min(top, strokes.At(c).Top());
                bottom = std::max(bottom, strokes.At(c).Bottom());
            }
            StaffLineSample lines{first.X(), {}};
            GetCurStaffLinesAt(page, lines);
            bottom = std::min(bottom, lines.y[0] - (u >> 1) - u);
            SRect grid{};
            SetSRect(grid, first.X(), std::max<int>(top, search.top), last.X() + last.Width(), bottom);
            if (grid.bottom > grid.top && ReadChordDiagram(scan, grid, g) != 0)
                diagrams.Append(grid.left, grid.top, grid.right, grid.bottom);
            i = strokes.Next(p);
        } else {
            i = strokes.Next(i);
        }
    }
    return 1;
}
