// ScoreCClef: the fuzzy score of a C clef, which also narrows the
// candidate's top and bottom to the symbol.
//
// Walks chosen here (each pinned by a test) for features 6 to 9, the two
// bumps: a trace probes each row at the middle of the run above; on white
// it moves onto the ink ending nearest left of the probe (a loss); it ends
// when that ink starts left of right - W / 3, when a row has no ink left of
// the probe, or at the half's edge. Moves are counted against the row
// traced before in the same direction.

#include "recognition/pages/page/recognition_page.h"
#include "recognition/pages/runs/projections.h"
#include "recognition/pages/runs/run_lookup.h"
#include "recognition/signs/clef_rows.h"
#include "recognition/signs/clef_scores.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace
{

// Feature table: weight; outer low, outer high; core low, core high.
constexpr FuzzyFeature kCTable[kCClefFeatures + 1] = {
    {1.0, -0.625, 0.625, -0.375, 0.375, 0, 0}, // 1 (symbol top - staff top) / H
    {1.0, 0.6, 1.4, 0.75, 1.2, 0, 0},          // 2 symbol height / H
    {1.0, 1.0, 2.5, 1.5, 2.0, 0, 0},           // 3 symbol height / W
    {1.5, 0.8, 1.0, 0.93, 1.0, 0, 0},          // 4 longest run through the middle row / height
    {1.5, 0.2, 1.0, 0.4, 0.8, 0, 0},           // 5 (thick bar width - 1) / (min(H, height) / 4)
    {1.25, 0, 1.0, 0.2, 1.0, 0, 0},            // 6 upper bump, inner edge
    {1.25, 0, 1.0, 0.3, 1.0, 0, 0},            // 7 upper bump, outer edge
    {1.25, 0, 1.0, 0.2, 1.0, 0, 0},            // 8 lower bump, inner edge
    {1.25, 0, 1.0, 0.3, 1.0, 0, 0},            // 9 lower bump, outer edge
    {1.0, 0.25, 0.9, 0.45, 0.7, 0, 0},         // 10 mean row of the middle third / its width
    {1.0, 0, 1, 0, 1, 0, 0},                   // the result
};

// A symbol shorter than this share of the staff height is no C clef.
constexpr double kMinHeightShare = 0.575;
// A symbol this many times as tall as wide, and narrow, is a barline or stem.
constexpr double kBarlineShape = 2.75;

struct CBump {
    double inner;
    double outer;
};

// The rightmost ink run of row y in [left, limit).
bool RightmostRun(const CRecognitionPage& page, int y, int left, int limit, int& start, int& end)
{
    bool any = false;
    int a = 0;
    int b = 0;
    for (int x = left; InkRunFrom(page, y, x, limit, a, b); x = b) {
        start = a;
        end = std::min(b, limit);
        any = true;
    }
    return any;
}

CBump TraceBump(const CRecognitionPage& page, int y0, std::span<const std::int16_t> marks, int from,
                int to, const SRect& rect, int height, double failed)
{
    const int w = rect.right - rect.left;
    const int middle = (rect.left + rect.right) / 2;
    const int mid = (from + to) / 2;
    int startRow = -1;
    int sa = 0;
    int sb = 0;
    for (int step = 0; startRow < 0 && (mid - step >= from || mid + step < to); ++step) {
        for (const int r : {mid - step, mid + step}) {
            if (r < from || r >= to || marks[static_cast<std::size_t>(r)] == kStaffLineRow)
                continue;
            int a = 0;
            int b = 0;
            if (RightmostRun(page, y0 + r, rect.left, rect.right + 2, a, b) && a > middle &&
                b < rect.right + w / 4 && b - a >= (w + 8) / 16) {
                startRow = r;
                sa = a;
                sb = b;
                break;
            }
        }
    }
    if (startRow < 0 || height < 2)
        return CBump{failed, failed};
    const int leftFloor = rect.right - w / 3;
    const int rightCeiling = rect.right + 2;
    int a = 0;
    int b = 0;
    int c = 0;
    int d = 0;
    int losses = 0;
    int mixed = 0;
    bool reachedTop = false;
    bool reachedBottom = false;
    int extentTop = startRow;
    int extentBottom = startRow;
    for (const int step : {-1, 1}) {
        int lastLeft = std::max(sa, leftFloor);
        int lastRight = std::min(sb, rightCeiling);
        int probe = (sa + sb) / 2;
        int r = startRow + step;
        for (; r >= from && r < to; r += step) {
            if (marks[static_cast<std::size_t>(r)] == kStaffLineRow)
                continue;
            const int y = y0 + r;
            std::int16_t x = static_cast<std::int16_t>(probe);
            std::int16_t end = 0;
            int runStart = 0;
            int runEnd = 0;
            if (FindRunInRow(page, x, end, y) != 0) {
                ++losses;
                ++mixed;
                std::int16_t lx = static_cast<std::int16_t>(x - 1);
                std::int16_t le = 0;
                if (x - 1 < rect.left || FindRunInRow(page, lx, le, y) != 0 || lx < leftFloor)
                    break;
                runStart = lx;
                runEnd = le;
            } else {
                runStart = x;
                runEnd = end;
            }
            // A short white stretch with ink before it, or one reaching
            // into the left quarter, before the run.
            std::int16_t wx = static_cast<std::int16_t>(runStart - 1);
            std::int16_t we = 0;
            if (runStart - 1 >= rect.left && FindRunInRow(page, wx, we, y) != 0) {
                const int whiteWidth = we - wx;
                const bool inkBefore =
                    wx > rect.left && InkBetween(page, y, rect.left, wx).pixels > 2;
                if ((whiteWidth < (w + 4) / 8 && inkBefore) || wx < rect.left + w / 4)
                    ++mixed;
            }
            const int left = std::max(runStart, leftFloor);
            const int right = std::min(runEnd, rightCeiling);
            a += left < lastLeft;
            b += left > lastLeft;
            c += right < lastRight;
            d += right > lastRight;
            lastLeft = left;
            lastRight = right;
            probe = (runStart + runEnd) / 2;
            (step < 0 ? extentTop : extentBottom) = r;
        }
        (step < 0 ? reachedTop : reachedBottom) = r < from || r >= to;
    }
    if (b < a && d < c && reachedTop && reachedBottom) {
        const int bonus = (extentBottom - extentTop + 3) / 6;
        a += bonus;
        c += bonus;
    }
    const double half = height / 2.0;
    return CBump{(a - (mixed - 1) - b) / half, (c - (losses - 1) - d) / half};
}

} // namespace

double ScoreCClef(const CRecognitionPage& page, SRect& rect, std::span<std::int16_t> scratch,
                  ClefFeatureValues* values)
{
    const int h = rect.bottom - rect.top;
    const int w = rect.right - rect.left;
    const int ext = h / 3;
    if (h < 4 || w < 2 || static_cast<int>(scratch.size()) < 4 * std::max(h + 2 * ext, w))
        return 0;
    const int y0 = std::max(rect.top - ext, 0);
    const int rows = std::min(rect.bottom + ext, page.Height()) - y0;
    const int staffTop = rect.top - y0;
    const int staffBottom = staffTop + h;
    const std::span<std::int16_t> p = scratch.first(static_cast<std::size_t>(rows));
    const std::span<std::int16_t> none =
        scratch.subspan(static_cast<std::size_t>(rows), static_cast<std::size_t>(rows));
    std::fill(scratch.begin(), scratch.begin() + 2 * rows, std::int16_t{0});
    int mn = 0;
    int mx = 0;
    int mean = 0;
    const SRect extended{rect.left, static_cast<std::int16_t>(y0), rect.right,
                         static_cast<std::int16_t>(y0 + rows)};
    ProjectRectRows(page, extended, mn, mx, mean, p.data(), PageRowRuns(page));
    MarkStaffLineRows(p, none, (7 * w + 4) / 8 + 1);
    const auto edge = [&](int step, int staffEdge) {
        int lastUnmarked = rows / 2;
        int r = rows / 2;
        for (; r >= 0 && r < rows; r += step) {
            const std::int16_t v = p[static_cast<std::size_t>(r)];
            if (v == kStaffLineRow) {
                const bool beyond = step < 0 ? r < staffEdge : r > staffEdge;
                if (beyond && std::abs(lastUnmarked - r) > (h + 4) / 8)
                    break;
                continue;
            }
            if (v == 0)
                break;
            lastUnmarked = r;
        }
        r = std::clamp(r, 0, rows - 1);
        int found = std::abs(lastUnmarked - r) > 1 ? lastUnmarked : r;
        if (p[static_cast<std::size_t>(found)] == 0)
            found -= step;
        return found;
    };
    const int top = edge(-1, staffTop);
    const int bottom = edge(1, staffBottom) + 1;
    const int height = bottom - top;
    std::array<FuzzyFeature, kCClefFeatures + 1> f{};
    std::copy(std::begin(kCTable), std::end(kCTable), f.begin());
    f[0].value = double(top - staffTop) / h;
    f[1].value = double(height) / h;
    f[2].value = double(height) / w;
    if (f[1].value < kMinHeightShare || (f[2].value >= kBarlineShape && w <= h / 2) || height < 1)
        return 0;
    // Features 4 and 5: vertical runs through the middle row.
    const int middleRow = y0 + (top + bottom + 1) / 2;
    const int firstSixth = (w + 3) / 6;
    const int full = (3 * height + 2) / 4;
    int longest = 0;
    int widest = 0;
    int stretch = 0;
    for (int x = 0; x <= w / 3; ++x) {
        std::int16_t y = static_cast<std::int16_t>(middleRow);
        std::int16_t end = 0;
        int run = 0;
        if (GetRunAt(page, rect.left + x, y, end) == 0)
            run = std::min<int>(end, y0 + bottom) - std::max<int>(y, y0 + top);
        if (x < firstSixth)
            longest = std::max(longest, run);
        if (run > full) {
            if (stretch == 0 && x >= firstSixth)
                break;
            widest = std::max(widest, ++stretch);
        } else {
            stretch = 0;
        }
    }
    f[3].value = h < 2 ? Unmeasured(kCTable[3]) : double(longest) / height;
    const int barScale = std::min(h, height) / 4;
    f[4].value = std::min(h, height) < 4 ? Unmeasured(kCTable[4]) : double(widest - 1) / barScale;
    const int mid = (top + bottom) / 2;
    const CBump upper = TraceBump(page, y0, p, top, mid, rect, height, Unmeasured(kCTable[5]));
    const CBump lower = TraceBump(page, y0, p, mid, bottom, rect, height, Unmeasured(kCTable[7]));
    f[5].value = upper.inner;
    f[6].value = upper.outer;
    f[7].value = lower.inner;
    f[8].value = lower.outer;
    const int thirdLeft = rect.left + w / 3;
    const int thirdRight = rect.right - w / 3;
    const SRect third{static_cast<std::int16_t>(thirdLeft), static_cast<std::int16_t>(y0 + top),
                      static_cast<std::int16_t>(thirdRight),
                      static_cast<std::int16_t>(y0 + bottom)};
    const std::span<std::int16_t> counts = scratch.subspan(static_cast<std::size_t>(2 * rows));
    std::fill_n(counts.begin(), height, std::int16_t{0});
    int thirdMean = 0;
    if (thirdRight > thirdLeft)
        ProjectRectRows(page, third, mn, mx, thirdMean, counts.data(), PageRowRuns(page));
    f[9].value = thirdRight > thirdLeft ? double(thirdMean) / (thirdRight - thirdLeft)
                                        : Unmeasured(kCTable[9]);
    rect.top = static_cast<std::int16_t>(y0 + top);
    rect.bottom = static_cast<std::int16_t>(y0 + bottom);
    const double score = FuzzyMembership(f.data(), kCClefFeatures + 1);
    if (values != nullptr)
        for (int i = 0; i < kCClefFeatures; ++i)
            values->value[i] = f[static_cast<std::size_t>(i)].value;
    return score;
}
