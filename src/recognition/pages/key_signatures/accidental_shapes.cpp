/*
 * Rates a box as a sharp, a natural or a flat from the projections of its parts onto columns and
 * rows. Gates come first and return 0 before the costlier tests. The sharp and natural scorers
 * then find the peak column of each stroke, widen it to the stroke's extent and judge its
 * position, width and relative height above and below row `y`; the flat scorer looks for one stem
 * at the left and a bowl falling off to the right. Points from independent tests add up, so a
 * single failed test seldom decides. Mapped ends each scorer and is the one place that writes
 * `out`; no state is kept here between calls.
 */
#include "recognition/pages/key_signatures/accidental_shapes.h"

#include "recognition/pages/key_signatures/profile_helpers.h"
#include "recognition/pages/runs/run_measures.h"

#include <algorithm>
#include <vector>

namespace
{

// Score thresholds and the spans mapped onto 0..1000.
constexpr int kSharpThreshold = 33;
constexpr int kSharpSpan = 27;
constexpr int kNaturalThreshold = 28;
constexpr int kNaturalSpan = 24;
// The flat's tests yield at most 27 points, so a full score maps to (27 - 18) * 1000 / 9 = 1000.
constexpr int kFlatThreshold = 18;
constexpr int kFlatSpan = 9;
// Rows of white a vertical run may bridge: the sharp's, the flat's.
constexpr int kSharpRunGap = 4;
constexpr int kFlatRunGap = 3;
// A stroke counts as narrow up to n/4 + 4 columns, and as very narrow up to
// n/8 + 4.
constexpr int kStrokeWidthSlack = 4;
// The sharp's right stroke in its upper part may fall short of the left one
// by this many black pixels.
constexpr int kStrokePeakSlack = 2;
// Tolerances of the searches for the flat's stem: above the box, and in the
// whole box.
constexpr int kStemTopTolerance = 3;
constexpr int kWholeBoxStemTolerance = 1;
// A stem column found above the box before this index counts when the
// part is too narrow to leave room for the usual bound.
constexpr int kNearStemIndex = 5;

// Turns points into the final rating. A score equal to the threshold is still rejected, and `out`
// then keeps its old value, so callers must check the result before reading it. A sharp with 40
// points gets (40 - 33) * 1000 / 27 = 259.
int Mapped(int score, int threshold, int span, const SRect& box, SRect& out)
{
    if (score <= threshold)
        return 0;
    out = box;
    return (score - threshold) * 1000 / span;
}

// The first maximum of p[first..end-1].
int FirstMaximum(const PartProfile& p, int first, int end)
{
    int best = first;
    // The strict comparison keeps the leftmost of equal peaks; on a flat-topped stroke that is its
    // left edge, and StrokeAround recovers the rest.
    for (int i = first; i < end; ++i)
        if (p.at(i) > p.at(best))
            best = i;
    return best;
}

// The maximum of p[first..end-1] searched from its last entry down, the
// lowest index kept on ties.
int LastSearchedMaximum(const PartProfile& p, int first, int end)
{
    int best = end - 1;
    for (int i = end - 1; i >= first; --i)
        if (p.at(i) >= p.at(best))
            best = i;
    return best;
}

struct StrokeSpan {
    int left;
    int right; // inclusive
    int width() const { return right - left + 1; }
};

// The columns around `at` within [first, end) whose counts pass `in`.
template <class Pred> StrokeSpan StrokeAround(const PartProfile& p, int at, int first, int end, Pred in)
{
    // The peak itself is not tested against `in`, so the width is at least 1. Growth stops at
    // `first` and `end`, which keeps a stroke of one half from running into the other.
    StrokeSpan s{at, at};
    while (s.left > first && in(p.at(s.left - 1)))
        --s.left;
    while (s.right + 1 < end && in(p.at(s.right + 1)))
        ++s.right;
    return s;
}

// The two limits are nested, so a very narrow stroke earns both points: with n = 16, a width up to
// 8 gives 1 and up to 6 gives 2.
int NarrowStrokePoints(const StrokeSpan& s, int n)
{
    return (s.width() <= n / 4 + kStrokeWidthSlack ? 1 : 0) +
           (s.width() <= n / 8 + kStrokeWidthSlack ? 1 : 0);
}

// Points of the bar strip between the strokes: its counts dip and rise.
int BarStripPoints(const PartProfile& strip)
{
    int points = 0;
    // The dip must exceed an eighth of the peak: with a maximum of 16, a minimum of 13 passes and
    // 14 does not.
    if (strip.min + strip.max / 8 < strip.max)
        points += 2;
    const int below = static_cast<int>(std::count_if(strip.counts.begin(), strip.counts.end(),
                                                     [&](std::int16_t c) { return c < strip.mean; }));
    // The size check matters because an empty strip would otherwise pass as 0 >= 0.
    if (strip.size() > 0 && 2 * below >= strip.size())
        points += 2;
    return points;
}

// Whether one entry of p[at - 1 .. at + 1] lies above `level`.
bool AboveNear(const PartProfile& p, int at, int level)
{
    // Entries outside the profile are skipped, so `at` may lie beyond either end.
    for (int i = at - 1; i <= at + 1; ++i)
        if (i >= 0 && i < p.size() && p.at(i) > level)
            return true;
    return false;
}

} // namespace

// `y` is a page row that splits the box into upper and lower parts, while the peak positions are
// columns counted from the box's left. Peaks are searched up to column 2 * n - 1, so `n` has to be
// half the box's width.
int ScoreSharpShape(const CRecognitionPage& page, const SRect& box, SRect& out, int y, int n, int d,
                    int e)
{
    const int L = box.left, T = box.top, R = box.right, B = box.bottom;
    const int h = B - T;
    if (n <= 0 || h <= 0 || !ColumnProfile(page, L, T, R, T + h / 3).Contrast() ||
        !ColumnProfile(page, L, B - h / 3, R, B).Contrast())
        return 0;
    const PartProfile middle = RowProfile(page, L, T + h / 4, R, B - h / 4);
    // A blank row in the middle half rejects the box, since a sharp's strokes run through all of
    // it.
    if (middle.size() == 0 || middle.min == 0)
        return 0;
    const PartProfile upper = ColumnProfile(page, L, T, R, y);
    if (!upper.Contrast())
        return 0;
    int score = 0;
    const int H = upper.HalfLevel();
    const int a = FirstMaximum(upper, 0, n);
    const int b = LastSearchedMaximum(upper, n, 2 * n);
    // In the upper part the right stroke should reach at least as high as the left, within the
    // slack, but not more than twice as high: a left peak of 20 accepts 18 to 40.
    if (upper.at(b) + kStrokePeakSlack >= upper.at(a) && 2 * upper.at(a) >= upper.at(b))
        score += 5;
    // The peak should stand away from both edges of its half: n = 16 accepts columns 4 to 13 here
    // and 20 to 28 for the right stroke.
    if (n / 4 <= a && a <= n - n / 4 + 1)
        score += 2;
    if (n + n / 4 <= b && b <= 2 * n - n / 4)
        score += 2;
    const StrokeSpan sa = StrokeAround(upper, a, 0, n, [&](int v) { return v > H; });
    // The margin of n / 8 asks for white beside the stroke, where the bars of a sharp stick out.
    // The natural scorer asks for the opposite.
    score += NarrowStrokePoints(sa, n) + (sa.left >= n / 8 ? 2 : 0);
    const StrokeSpan sb = StrokeAround(upper, b, n, 2 * n, [&](int v) { return v >= H; });
    score += NarrowStrokePoints(sb, n) + (sb.right <= 2 * n - n / 8 ? 2 : 0);

    const PartProfile lower = ColumnProfile(page, L, y, R, B);
    if (!lower.Contrast())
        return 0;
    const int a2 = FirstMaximum(lower, 0, n);
    const int b2 = LastSearchedMaximum(lower, n, 2 * n);
    // Mirrors the upper test: below the middle row the left stroke is the longer one, here without
    // slack.
    if (lower.at(a2) >= lower.at(b2) && 2 * lower.at(b2) >= lower.at(a2))
        score += 5;
    if (n / 4 <= a2 && a2 <= n - n / 4)
        score += 2;
    if (n + n / 4 <= b2 && b2 <= 2 * n - n / 4)
        score += 2;
    const StrokeSpan la = StrokeAround(lower, a2, 0, n, [&](int v) { return v >= lower.mean; });
    score += NarrowStrokePoints(la, n) + (la.left >= n / 8 ? 2 : 0);
    const StrokeSpan lb = StrokeAround(lower, b2, n, 2 * n, [&](int v) { return v >= lower.mean; });
    score += NarrowStrokePoints(lb, n) + (lb.right <= 2 * n - n / 8 ? 2 : 0);

    // Starting at the rightmost left peak and ending at the leftmost right peak keeps the strip
    // between the strokes even when they lean.
    const PartProfile strip =
        ColumnProfile(page, L + std::max(a, a2), y - d / 4, L + std::min(b, b2), y + d / 4);
    score += BarStripPoints(strip);
    if (AboveNear(strip, d - e / 8, strip.mean))
        score += 2;
    if (AboveNear(strip, d + e / 8, strip.mean))
        score += 2;

    std::vector<std::int16_t> runs(static_cast<std::size_t>(std::max(R - L, 0)));
    int mx = 0, mn = 0;
    MeasureColumnRunsBridged(page, L, R, y, kSharpRunGap, e / 8, runs.data(), mx, mn);
    // With e = 40 the longest run earns both points from 10 to 35 rows; a longer one keeps just
    // the first.
    if (mx >= e / 4) {
        score += 1;
        if (mx <= e / 8 + e / 4 + e / 2)
            score += 1;
    }
    // The outermost columns whose runs come within a quarter of the longest, sought from the left
    // and from the right. Two distinct strokes give different columns, one on each side of the
    // centre.
    const int ae = FindProfileValue(runs, mx, mx / 4);
    const int ae2 = FindProfileValueBackward(runs, static_cast<int>(runs.size()) - 1, mx, mx / 4);
    if (ae != ae2)
        score += 1;
    if (ae <= (R - L) / 2)
        score += 1;
    if (ae2 >= (R - L) / 2)
        score += 1;
    // A column between the strokes with a run under three quarters of the longest proves a gap;
    // the break grants the points once. The max keeps the index valid when the search from the
    // left finds nothing.
    for (int i = std::max(ae, 0) + 1; i < ae2; ++i)
        if (4 * runs[i] < 3 * mx) {
            score += 3;
            break;
        }
    return Mapped(score, kSharpThreshold, kSharpSpan, box, out);
}

// Follows the sharp scorer's order, but expects the left stroke to dominate above row `y` and the
// right one below it. It has no blank-row gate.
int ScoreNaturalShape(const CRecognitionPage& page, const SRect& box, SRect& out, int y, int n,
                      int c, int d)
{
    const int L = box.left, T = box.top, R = box.right, B = box.bottom;
    const int h = B - T;
    if (n <= 0 || h <= 0 || !ColumnProfile(page, L, T, R, T + h / 3).Contrast() ||
        !ColumnProfile(page, L, B - h / 3, R, B).Contrast())
        return 0;
    const PartProfile upper = ColumnProfile(page, L, T, R, y);
    if (!upper.Contrast())
        return 0;
    int score = 0;
    const int H = upper.HalfLevel();
    const int a = FirstMaximum(upper, 0, n);
    const int b = LastSearchedMaximum(upper, n, 2 * n);
    // Strict, unlike the sharp's test: equal strokes earn nothing, which helps to tell the two
    // signs apart.
    if (upper.at(b) < upper.at(a))
        score += 5;
    if (a <= n - n / 4)
        score += 2;
    if (b >= n + n / 4)
        score += 2;
    const StrokeSpan sa = StrokeAround(upper, a, 0, n, [&](int v) { return v > H; });
    // A natural's strokes form the sides of its box, so the left one must touch column 0 and the
    // right one column 2 * n - 1.
    score += NarrowStrokePoints(sa, n) + (sa.left == 0 ? 2 : 0);
    const StrokeSpan sb = StrokeAround(upper, b, n, 2 * n, [&](int v) { return v >= H; });
    score += NarrowStrokePoints(sb, n) + (sb.right == 2 * n - 1 ? 2 : 0);

    const PartProfile lower = ColumnProfile(page, L, y, R, B);
    if (!lower.Contrast())
        return 0;
    const int a2 = FirstMaximum(lower, 0, n);
    const int b2 = LastSearchedMaximum(lower, n, 2 * n);
    if (lower.at(a2) < lower.at(b2))
        score += 5;
    if (a2 <= n - n / 4)
        score += 2;
    if (b2 >= n + n / 4)
        score += 2;
    const StrokeSpan la = StrokeAround(lower, a2, 0, n, [&](int v) { return v >= lower.mean; });
    score += NarrowStrokePoints(la, n) + (la.left == 0 ? 2 : 0);
    const StrokeSpan lb = StrokeAround(lower, b2, n, 2 * n, [&](int v) { return v >= lower.mean; });
    score += NarrowStrokePoints(lb, n) + (lb.right == 2 * n - 1 ? 2 : 0);

    score += BarStripPoints(
        ColumnProfile(page, L + std::max(a, a2), y - c / 4, L + std::min(b, b2), y + c / 4));
    const PartProfile rows = RowProfile(page, L, T, R, B);
    // Rows count from the box's top. With d = 40 and c = 8 the two tests look at rows 2 to 4 and
    // 12 to 14 for a row darker than the mean.
    if (AboveNear(rows, c - d / 8, rows.mean))
        score += 2;
    if (AboveNear(rows, c + d / 8, rows.mean))
        score += 2;
    return Mapped(score, kNaturalThreshold, kNaturalSpan, box, out);
}

int ScoreFlatShape(const CRecognitionPage& page, const SRect& box, SRect& out, int y, int z)
{
    const int L = box.left, T = box.top, R = box.right, B = box.bottom;
    const int w = R - L;
    // A uniform profile has its mean equal to its minimum and maximum, so it holds neither stem
    // nor bowl and is rejected.
    const auto distinctMean = [](const PartProfile& p) {
        return p.size() > 0 && p.mean != p.min && p.mean != p.max;
    };
    if (w <= 0 || B <= T || !distinctMean(ColumnProfile(page, L, T, R, y)) ||
        !distinctMean(ColumnProfile(page, L, y, R, B)))
        return 0;
    int score = 0;
    // The stem's top above the box.
    const int stemTop = T - z / 4;
    const int stemBottom = T + z / 8;
    // The window reaches from above the box into its top and leaves out the right quarter, where
    // no stem is expected.
    const PartProfile stem = ColumnProfile(page, L, stemTop, R - w / 4, stemBottom);
    const int sw = stem.size();
    const int j = FindProfileValue(stem.counts, stem.max, kStemTopTolerance);
    const int bound = sw - z / 16 - z / 8;
    bool stemFound = false;
    int stemWidth = 0;
    // With z = 40 and w = 24, `sw` is 18 and the bound 18 - 2 - 5 = 11. In a narrow box the bound
    // may shrink to nothing, so the other two conditions still admit a column near the left.
    if (j >= 0 && (j < bound || (j < kNearStemIndex && bound < kNearStemIndex) || j < sw / 4)) {
        score = 2;
        // The column must fill more than a third of the window's rows: at z = 40 these are 15, so
        // 6 are needed.
        if (stem.at(j) > stem.mean + 1 && 3 * stem.at(j) > stemBottom - stemTop) {
            stemFound = true;
            if (stem.at(j) >= z / 16)
                score = 4;
            const int half = stem.HalfLevel();
            stemWidth = StrokeAround(stem, j, 0, sw, [&](int v) { return v >= half; }).width();
            if (stemWidth >= sw / 8 && stemWidth <= sw / 2)
                score += 2;
        }
    }
    // The whole box: the stem at its left, the bowl falling to the right.
    const PartProfile whole = ColumnProfile(page, L, T, R, B);
    const int k = FindProfileValue(whole.counts, whole.max, kWholeBoxStemTolerance);
    if (k >= 0 && k <= w / 4)
        score += 3;
    // Stays 0 when no stem column was found.
    const int kWidth =
        k >= 0 ? StrokeAround(whole, k, 0, w, [&](int v) { return v > whole.mean; }).width() : 0;
    if (kWidth >= w / 8 && kWidth <= w / 4 + w / 8)
        score += 2;
    // The stem above the box and the one in it should be the same stroke, so their widths may
    // differ by a factor of two at most.
    if (stemFound && kWidth <= 2 * stemWidth && stemWidth <= 2 * kWidth)
        score += 2;
    bool falling = true;
    // Equal neighbours still count as falling, and so does a box too narrow to have columns in
    // this range.
    for (int i = w / 2 + w / 8 + 1; i < w; ++i)
        falling = falling && whole.at(i) <= whole.at(i - 1);
    if (falling)
        score += 2;
    const PartProfile right = ColumnProfile(page, (L + R) / 2, T, R, B);
    if ((right.HalfLevel() & ~1) >= ((B - T) & ~1))
        score += 1;
    // Narrow rows: the bowl's and the stem's.
    const auto narrowRows = [&](const PartProfile& rows) {
        return static_cast<int>(std::count_if(rows.counts.begin(), rows.counts.end(),
                                              [&](std::int16_t c) { return 2 * c < w; }));
    };
    const PartProfile upperRows = RowProfile(page, L, T, R, y);
    const PartProfile lowerRows = RowProfile(page, L, y, R, B);
    for (const PartProfile* rows : {&upperRows, &lowerRows}) {
        const int narrow = narrowRows(*rows);
        // Between a quarter and three quarters of the rows must be narrow, so that each part shows
        // both stem-only rows and wider bowl rows.
        if (4 * narrow >= rows->size() && 4 * narrow <= 3 * rows->size())
            score += 1;
    }
    const PartProfile aboveRows = RowProfile(page, L, T - z / 4, R, T);
    if (aboveRows.size() > 0 && 2 * narrowRows(aboveRows) >= aboveRows.size())
        score += 1;
    // Only the stem should rise above the box, so the rows there must be lighter than the average
    // of the two parts.
    if (aboveRows.size() > 0 && aboveRows.mean < (upperRows.mean + lowerRows.mean) / 2)
        score += 2;
    // Vertical runs through the middle row.
    std::vector<std::int16_t> runs(static_cast<std::size_t>(w));
    int mx = 0, mn = 0;
    MeasureColumnRunsBridged(page, L, R, y, kFlatRunGap, z / 8, runs.data(), mx, mn);
    if (mx >= z / 4) {
        score += 1;
        if (mx <= z / 4 + z / 2)
            score += 1;
    }
    std::vector<std::int16_t> plain(static_cast<std::size_t>(w));
    int pmx = 0, pmn = 0;
    MeasureColumnRuns(page, L, R, y, plain.data(), pmx, pmn);
    bool tallRight = false;
    // Unbridged runs are measured against the longest bridged one: a right-half column reaching
    // three quarters of it suggests a second stroke, which a flat lacks.
    for (int i = w / 2; i < w; ++i)
        tallRight = tallRight || 4 * plain[i] >= 3 * mx;
    if (!tallRight)
        score += 1;
    for (int i = w / 2 + w / 4; i < w; ++i)
        if (plain[i] > 2 * pmn + 1) {
            score += 3;
            break;
        }
    return Mapped(score, kFlatThreshold, kFlatSpan, box, out);
}
