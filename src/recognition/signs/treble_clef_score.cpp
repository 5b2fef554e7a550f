// ScoreTrebleClef: the fuzzy score of a treble (G) clef.
//
// Walks chosen here (each pinned by a test):
// - Feature 7 (upper loop's channel): a miss leaves the probe where it was;
//   a probe landing on ink is a miss; the walk runs to the symbol's bottom
//   or to three misses in a row.
// - Feature 8 (slant): a probe on white moves onto the nearest ink to its
//   left when that lies within W / 8; a run ending left of the symbol or
//   starting right of it counts as lost (f).
// - Feature 9 (lower loop): the circle's tolerance is a quarter of the
//   squared radius; the walk stops one radius below the circle's centre.

#include "recognition/pages/page/recognition_page.h"
#include "recognition/pages/runs/projections.h"
#include "recognition/pages/runs/run_lookup.h"
#include "recognition/signs/clef_rows.h"
#include "recognition/signs/clef_scores.h"
#include "recognition/signs/fuzzy_ceiling.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <initializer_list>

namespace
{

// Feature table: weight; outer low, outer high; core low, core high.
constexpr FuzzyFeature kTrebleTable[kTrebleFeatures + 1] = {
    {1.0, -0.5, 0.25, -0.25, 0.05, 0, 0},  // 1 (symbol top - staff top) / H
    {1.0, 0.85, 1.75, 1.0, 1.5, 0, 0},     // 2 symbol height / H
    {1.0, 1.7, 3.66, 2.1, 3.0, 0, 0},      // 3 symbol height / symbol width
    {1.0, -0.25, 0.24, -0.125, 0.1, 0, 0}, // 4 (left-half mean - right-half mean) / W
    {1.0, 0.01, 0.52, 0.165, 0.27, 0, 0},  // 5 ink of the top space / W
    {1.0, 0.22, 0.95, 0.5, 0.8, 0, 0},     // 6 ink of the third space / W
    {1.25, 0, 0.5, 0.1, 0.33, 0, 0},       // 7 upper loop's channel / symbol height
    {1.5, 0.05, 1.1, 0.25, 0.8, 0, 0},     // 8 slant of the central stroke
    {1.5, 0.1, 8.0, 0.75, 8.0, 0, 0},      // 9 roundness of the lower loop
    {1.0, 0, 1, 0, 1, 0, 0},               // the result
};
// Feature 1 at a staff's start (best mode): the clef reaches above the top line.
constexpr FuzzyFeature kTrebleTopAtStart = {1.0, -0.4, 0.05, -0.4, -0.2, 0, 0};

// Feature 7: three misses in a row end the channel.
constexpr int kChannelMisses = 3;
// Feature 8: the bonus for a long slant starts at this many left moves.
constexpr int kLongSlant = 7;
// Feature 9: points beyond this many tolerances count against the circle.
constexpr double kOffCircle = 2.5;

struct TrebleSymbol {
    int top;    // rows of the extended rectangle
    int bottom; // exclusive
    int left;   // page columns
    int right;  // exclusive
};

bool MarkedRow(std::span<const std::int16_t> a, int i)
{
    return a[static_cast<std::size_t>(i)] == kStaffLineRow;
}

bool EmptyRow(std::span<const std::int16_t> a, std::span<const std::int16_t> b, int i)
{
    return a[static_cast<std::size_t>(i)] == 0 && b[static_cast<std::size_t>(i)] == 0;
}

// Walks from the middle row by `step` until two empty rows in a row, or a
// marked row beyond `staffEdge` with the last unmarked row far enough back.
int WalkTrebleEdge(std::span<const std::int16_t> a, std::span<const std::int16_t> b, int from,
                   int step, int staffEdge, int minDistance)
{
    const int n = static_cast<int>(a.size());
    int lastUnmarked = from;
    bool previousEmpty = false;
    int r = from;
    for (; r >= 0 && r < n; r += step) {
        if (MarkedRow(a, r)) {
            const bool beyond = step < 0 ? r < staffEdge : r > staffEdge;
            if (beyond && std::abs(lastUnmarked - r) >= minDistance)
                return lastUnmarked;
            previousEmpty = false;
            continue;
        }
        const bool empty = EmptyRow(a, b, r);
        if (empty && previousEmpty)
            return r;
        previousEmpty = empty;
        lastUnmarked = r;
    }
    return step < 0 ? 0 : n - 1;
}

// Step 4: stems and barlines touching the candidate cut away.
void NarrowColumns(const CRecognitionPage& page, int top, int bottom, TrebleSymbol& s)
{
    const int height = bottom - top;
    const int w = s.right - s.left;
    const int m = 7 * height / 8 + 1;
    const int n = (m + 1) / 2;
    const int middle = (top + bottom) / 2;
    const int walk = (w + 3) / 6 + 1;
    const int left = s.left;
    const int right = s.right;
    for (int i = 0; i < walk && left + i < right; ++i) {
        const int up = InkInColumn(page, left + i, top, middle);
        const int lo = InkInColumn(page, left + i, middle, bottom);
        if (up + lo >= m || up > n || lo > n)
            s.left = left + i + 2;
    }
    for (int i = 0; i < walk && right - 1 - i >= left; ++i) {
        const int x = right - 1 - i;
        const int up = InkInColumn(page, x, top, middle);
        const int lo = InkInColumn(page, x, middle, bottom);
        if (up + lo >= m || up >= (15 * n + 8) / 16 || lo > n)
            s.right = std::min(s.right, x - 1);
    }
    if (s.right <= s.left)
        s.right = s.left + 1;
}

double Channel(const CRecognitionPage& page, int y0, std::span<const std::int16_t> marks,
               const TrebleSymbol& s)
{
    const int w = s.right - s.left;
    const int height = s.bottom - s.top;
    const int middle = (s.left + s.right) / 2;
    int probe = -1;
    int row = s.top;
    for (; row < s.top + (height + 3) / 4; ++row) {
        if (MarkedRow(marks, row))
            continue;
        int a = 0;
        int b = 0;
        int c = 0;
        int d = 0;
        if (!InkRunFrom(page, y0 + row, s.left, s.right, a, b) ||
            !InkRunFrom(page, y0 + row, b, s.right, c, d))
            continue;
        if (c - b > w / 3)
            continue;
        if ((b + c) / 2 <= middle)
            continue;
        probe = (b + c) / 2;
        break;
    }
    if (probe < 0)
        return (0 - -1.0) / std::max(height, 1);
    int c = 1;
    int f = 0;
    int misses = 0;
    for (int r = row + 1; r < s.bottom && misses < kChannelMisses; ++r) {
        if (MarkedRow(marks, r))
            continue;
        std::int16_t x = static_cast<std::int16_t>(probe);
        std::int16_t end = 0;
        const int white = FindRunInRow(page, x, end, y0 + r);
        if (white != 0 && x > s.left && end < s.right) {
            ++c;
            probe = (x + end) / 2;
            misses = 0;
        } else {
            ++f;
            ++misses;
        }
    }
    if (misses >= kChannelMisses)
        f -= kChannelMisses;
    return double(c - f) / std::max(height, 1);
}

double Slant(const CRecognitionPage& page, int y0, int staffTop, int h,
             std::span<const std::int16_t> marks, const TrebleSymbol& s)
{
    const int w = s.right - s.left;
    const int height = s.bottom - s.top;
    const int middle = (s.left + s.right) / 2;
    const int from = std::max(staffTop + h / 8, s.top + (height + 3) / 6);
    const int to = s.top + 2 * height / 3;
    int probe = -1;
    int row = from;
    for (; row < to; ++row) {
        if (MarkedRow(marks, row))
            continue;
        // The runs of the row, to find the rightmost one and the fourth to its left.
        std::array<std::pair<int, int>, 16> runs{};
        int n = 0;
        int x = s.left;
        int a = 0;
        int b = 0;
        while (n < static_cast<int>(runs.size()) && InkRunFrom(page, y0 + row, x, s.right, a, b)) {
            runs[static_cast<std::size_t>(n++)] = {a, b};
            x = b;
        }
        if (n == 0)
            continue;
        const auto [ra, rb] = runs[static_cast<std::size_t>(n - 1)];
        if (rb <= middle)
            continue;
        probe = (ra + rb) / 2;
        if (ra >= s.right - w / 6 && n >= 5) {
            const auto [fa, fb] = runs[static_cast<std::size_t>(n - 5)];
            if ((fa + fb) / 2 > s.left + w / 4)
                probe = (fa + fb) / 2;
        }
        break;
    }
    if (probe < 0 || probe < s.left + w / 4)
        return (0 - -1.0) / std::max(w, 1);
    int c = 0;
    int f = 0;
    for (int r = row + 1; r < to; ++r) {
        if (MarkedRow(marks, r))
            continue;
        const int y = y0 + r;
        std::int16_t x = static_cast<std::int16_t>(probe);
        std::int16_t end = 0;
        if (FindRunInRow(page, x, end, y) != 0) {
            ++f;
            // Onto the nearest ink to the left when it is close.
            std::int16_t lx = static_cast<std::int16_t>(std::max(x - 1, 0));
            std::int16_t le = 0;
            if (x - 1 >= s.left && FindRunInRow(page, lx, le, y) == 0 && probe - le <= w / 8)
                probe = (lx + le) / 2;
            continue;
        }
        if (x < s.left || end > s.right || end - x > (w + 1) / 2 + 2) {
            ++f;
            continue;
        }
        const int next = (x + end) / 2;
        if (next < probe)
            ++c;
        else if (next > probe)
            ++f;
        probe = next;
    }
    if (c >= std::max(kLongSlant, w / 7))
        c += (w + 10) / 20;
    return double(c - f) / std::max(w, 1);
}

double Roundness(const CRecognitionPage& page, int y0, std::span<const std::int16_t> marks,
                 const TrebleSymbol& s, double failed)
{
    const int w = s.right - s.left;
    const int height = s.bottom - s.top;
    const int lowerStart = (s.top + s.bottom) / 2;
    int bestRow = -1;
    int bestWidth = 0;
    int bestFirst = 0;
    int bestLast = 0;
    int stretchStart = -1;
    for (int r = lowerStart; r < s.bottom; ++r) {
        if (MarkedRow(marks, r))
            continue;
        int a = 0;
        int b = 0;
        if (!InkRunFrom(page, y0 + r, s.left, s.right, a, b))
            continue;
        int last = b;
        int c = 0;
        int d = 0;
        for (int x = b; InkRunFrom(page, y0 + r, x, s.right, c, d); x = d)
            last = d;
        const int width = last - a;
        if (width > bestWidth) {
            bestWidth = width;
            stretchStart = r;
            bestRow = r;
            bestFirst = a;
            bestLast = last;
        } else if (width == bestWidth && stretchStart >= 0) {
            bestRow = (stretchStart + r) / 2;
        }
    }
    if (bestRow < 0 || bestWidth < (3 * w + 2) / 4 || bestRow >= s.bottom - height / 4)
        return failed;
    const int inkMiddle = (bestFirst + bestLast) / 2;
    const int toLeft = inkMiddle - s.left;
    const int toRight = s.right - inkMiddle;
    if (std::abs(toLeft - toRight) >= (w + 2) / 4 || toLeft > 6 * toRight || toRight > 6 * toLeft)
        return failed;
    const double cx = (bestFirst + bestLast - 1) / 2.0;
    const double radius = (bestLast - bestFirst) / 2.0;
    const double r2 = radius * radius;
    const double tolerance = r2 / 4;
    int c = 0;
    int f = 0;
    int lastLeft = bestFirst;
    int lastRight = bestLast;
    for (int r = bestRow + 1; r < s.bottom && r <= bestRow + radius; ++r) {
        if (MarkedRow(marks, r))
            continue;
        int a = 0;
        int b = 0;
        if (!InkRunFrom(page, y0 + r, s.left, s.right, a, b))
            continue;
        int last = b;
        int cc = 0;
        int dd = 0;
        for (int x = b; InkRunFrom(page, y0 + r, x, s.right, cc, dd); x = dd)
            last = dd;
        const double dy = r - bestRow;
        for (const double x : {double(a), double(last - 1)}) {
            const double d2 = (x - cx) * (x - cx) + dy * dy;
            if (std::abs(d2 - r2) <= tolerance)
                ++c;
            else if (std::abs(d2 - r2) > kOffCircle * tolerance)
                ++f;
        }
        c += (a > lastLeft) + (last < lastRight);
        f += (a < lastLeft) + (last > lastRight);
        lastLeft = a;
        lastRight = last;
    }
    return double(c - f) / std::max(w / 2, 1);
}

} // namespace

double ScoreTrebleClef(const CRecognitionPage& page, SRect& rect, std::span<std::int16_t> scratch,
                       int mode, ClefFeatureValues* values)
{
    const int h = rect.bottom - rect.top;
    const int w = rect.right - rect.left;
    const int ext = h / 4;
    const int n = h + 2 * ext;
    if (h < 4 || w < 2 || static_cast<int>(scratch.size()) < 4 * std::max(n, w))
        return 0;
    const int y0 = std::max(rect.top - ext, 0);
    const int staffTop = rect.top - y0;
    const int staffBottom = staffTop + h;
    const int rows = std::min(rect.bottom + ext, page.Height()) - y0;
    const std::span<std::int16_t> l = scratch.first(static_cast<std::size_t>(rows));
    const std::span<std::int16_t> r =
        scratch.subspan(static_cast<std::size_t>(rows), static_cast<std::size_t>(rows));
    const int mid = rect.left + w / 2;
    int mn = 0;
    int mx = 0;
    int mean = 0;
    std::fill(scratch.begin(), scratch.begin() + 2 * rows, std::int16_t{0});
    const SRect leftHalf{rect.left, static_cast<std::int16_t>(y0), static_cast<std::int16_t>(mid),
                         static_cast<std::int16_t>(y0 + rows)};
    const SRect rightHalf{static_cast<std::int16_t>(mid), static_cast<std::int16_t>(y0), rect.right,
                          static_cast<std::int16_t>(y0 + rows)};
    ProjectRectRows(page, leftHalf, mn, mx, mean, l.data(), PageRowRuns(page));
    ProjectRectRows(page, rightHalf, mn, mx, mean, r.data(), PageRowRuns(page));
    MarkStaffLineRows(l, r, (5 * w + 3) / 6);
    TrebleSymbol s{};
    const int minDistance = (h + 3) / 6;
    s.top = WalkTrebleEdge(l, r, rows / 2, -1, staffTop, minDistance);
    s.bottom = WalkTrebleEdge(l, r, rows / 2, 1, staffBottom, minDistance) + 1;
    s.left = rect.left;
    s.right = rect.right;
    if (s.bottom - s.top < h / 4 || w < h / 4 || w > 2 * h)
        return 0;
    NarrowColumns(page, y0 + s.top, y0 + s.bottom, s);
    // The empty rows at the top and bottom of the narrowed symbol go.
    const int height0 = s.bottom - s.top;
    const SRect narrowed{static_cast<std::int16_t>(s.left), static_cast<std::int16_t>(y0 + s.top),
                         static_cast<std::int16_t>(s.right),
                         static_cast<std::int16_t>(y0 + s.bottom)};
    const std::span<std::int16_t> counts = scratch.subspan(static_cast<std::size_t>(2 * rows));
    std::fill_n(counts.begin(), height0, std::int16_t{0});
    ProjectRectRows(page, narrowed, mn, mx, mean, counts.data(), PageRowRuns(page));
    int drop = 0;
    while (drop < height0 / 2 && counts[static_cast<std::size_t>(drop)] == 0)
        ++drop;
    int dropBottom = 0;
    while (dropBottom < height0 / 2 &&
           counts[static_cast<std::size_t>(height0 - 1 - dropBottom)] == 0)
        ++dropBottom;
    s.top += drop;
    s.bottom -= dropBottom;
    const int height = s.bottom - s.top;
    const int width = s.right - s.left;
    std::array<FuzzyFeature, kTrebleFeatures + 1> f{};
    std::copy(std::begin(kTrebleTable), std::end(kTrebleTable), f.begin());
    if (mode == kClefBest)
        f[0] = kTrebleTopAtStart;
    f[0].value = double(s.top - staffTop) / h;
    f[1].value = double(height) / h;
    f[2].value = double(height) / width;
    double leftMeans[4] = {};
    double rightMeans[4] = {};
    for (int k = 0; k < 4; ++k) {
        long ls = 0;
        long rs = 0;
        int rowsIn = 0;
        for (int i = staffTop + k * h / 4; i < staffTop + (k + 1) * h / 4; ++i) {
            if (i < s.top || i >= s.bottom || i >= rows || MarkedRow(l, i))
                continue;
            ls += l[static_cast<std::size_t>(i)];
            rs += r[static_cast<std::size_t>(i)];
            ++rowsIn;
        }
        if (rowsIn > 0) {
            leftMeans[k] = double(ls) / rowsIn;
            rightMeans[k] = double(rs) / rowsIn;
        }
    }
    f[3].value = ((leftMeans[0] + leftMeans[1] + leftMeans[2] + leftMeans[3]) / 4 -
                  (rightMeans[0] + rightMeans[1] + rightMeans[2] + rightMeans[3]) / 4) /
                 width;
    f[4].value = (leftMeans[0] + rightMeans[0]) / width;
    f[5].value = (leftMeans[2] + rightMeans[2]) / width;
    SetSRect(rect, s.left, y0 + s.top, s.right, y0 + s.bottom);
    // The walks; each may be the one after which the score cannot pass.
    CFuzzyStop stop(f, mode == kClefCollecting && values == nullptr, kClefCollectScore);
    if (stop.CannotPass({6, 7, 8}))
        return stop.Ceiling();
    f[6].value = Channel(page, y0, l, s);
    if (stop.CannotPass({7, 8}))
        return stop.Ceiling();
    f[7].value = Slant(page, y0, staffTop, h, l, s);
    if (stop.CannotPass({8}))
        return stop.Ceiling();
    f[8].value = Roundness(page, y0, l, s, Unmeasured(kTrebleTable[8]));
    const double score = FuzzyMembership(f.data(), kTrebleFeatures + 1);
    if (values != nullptr)
        for (int i = 0; i < kTrebleFeatures; ++i)
            values->value[i] = f[static_cast<std::size_t>(i)].value;
    return score;
}
