// The wedge test: of the candidates of the shared walk, the first whose
// two strokes are alike, long enough, open the right amount round the
// point, spread steadily and straight, and fit the window.

#include "recognition/symbols/wedge_trace.h"

#include "recognition/pages/runs/run_lookup.h"

#include <algorithm>
#include <cstdlib>

namespace
{

// The strokes' lengths are within 2/3 of each other.
constexpr int kLikeNumerator = 2;
constexpr int kLikeDenominator = 3;
// The opening at the last row: w/2 to 3w.
constexpr int kNarrowestOpeningDivisor = 2;
constexpr int kWidestOpening = 3; // in w
// The two sides of a row within a factor of 2 of each other.
constexpr int kSideFactor = 2;
// Steady spreading: +8 a pixel outward, +1 unchanged, -10 a pixel inward,
// at least 2n over a stroke.
constexpr int kOutwardScore = 8;
constexpr int kLevelScore = 1;
constexpr int kInwardScore = 10;
constexpr int kSpreadFactor = 2;
// The wedge is at most 1.5 times the window wide.
constexpr int kWidestNumerator = 3;
constexpr int kWidestDenominator = 2;
// The wedge is open: below its point (above, for a point at the bottom)
// the point's column is white in at least half the rows of the strokes'
// far half. A pedal release's star, a round blob of petals whose top
// traces as a wedge, is black down its middle.
constexpr int kOpenRowsDivisor = 2;
// The widths are measured when at least 3n/5 of the 2n traced values differ.
constexpr int kDifferNumerator = 3;
constexpr int kDifferDenominator = 5;
// The point's row run is at most w/2 wide.
constexpr int kWidestPointDivisor = 2;

// The spreading score of a stroke's edge over its first n rows.
int SpreadScore(const std::vector<StrokeRow>& rows, int n, bool leftEdge)
{
    int score = 0;
    for (int i = 1; i < n; ++i) {
        const int step = leftEdge ? rows[i - 1].start - rows[i].start : rows[i].end - rows[i - 1].end;
        score += step > 0 ? kOutwardScore * step : step == 0 ? kLevelScore : kInwardScore * step;
    }
    return score;
}

// Whether in at least 2/3 of the first n rows the stroke holds the line
// from the point to the mean centre of its last two rows.
bool Straight(const std::vector<StrokeRow>& rows, int n, int pointX)
{
    const auto centre = [&](int i) { return (rows[i].start + rows[i].end) / 2; };
    const int target = (centre(n - 1) + centre(n - 2)) / 2;
    int on = 0;
    for (int i = 0; i < n; ++i) {
        const int x = pointX + (target - pointX) * i / (n - 1);
        if (x >= rows[i].start && x < rows[i].end)
            ++on;
    }
    return kLikeDenominator * on >= kLikeNumerator * n;
}

// Whether the point's column is white in at least half the rows from n/2
// to n - 1 away from the point (`toOpening` the step toward the opening).
bool OpenUnderPoint(const CRecognitionPage& page, const WedgeCandidate& c, int n, int toOpening)
{
    int white = 0;
    int rows = 0;
    for (int i = n / 2; i < n; ++i, ++rows) {
        std::int16_t y = static_cast<std::int16_t>(c.pointRow + toOpening * i);
        std::int16_t end = 0;
        if (GetRunAt(page, c.pointX, y, end) != 0)
            ++white;
    }
    return kOpenRowsDivisor * white >= rows;
}

} // namespace

int TraceWedge(const CRecognitionPage& page, const SRect& window, int a, int w, int direction, SRect& out,
               int& widthLeft, int& widthRight)
{
    widthLeft = widthRight = 0;
    const int windowWidth = window.right - window.left;
    const int toOpening = direction == 0 ? 1 : -1;
    const auto test = [&](const WedgeCandidate& c) {
        const int l = static_cast<int>(c.left.size());
        const int r = static_cast<int>(c.right.size());
        if (kLikeDenominator * l < kLikeNumerator * r || kLikeDenominator * r < kLikeNumerator * l)
            return false;
        const int n = std::min(l, r) & ~1;
        if (n < a || n < 2)
            return false;
        const StrokeRow& lastLeft = c.left[static_cast<std::size_t>(n - 1)];
        const StrokeRow& lastRight = c.right[static_cast<std::size_t>(n - 1)];
        const int opening = lastRight.end - lastLeft.start;
        if (opening < w / kNarrowestOpeningDivisor || opening > kWidestOpening * w || c.pointX <= lastLeft.start ||
            c.pointX >= lastRight.end - 1)
            return false;
        const int halfway = c.pointRow + toOpening * n / 2;
        if (halfway < window.top || halfway >= window.bottom)
            return false;
        int alike = 0;
        for (int i = 0; i < n; ++i) {
            const int dl = c.pointX - c.left[static_cast<std::size_t>(i)].start;
            const int dr = c.right[static_cast<std::size_t>(i)].end - c.pointX;
            if (dl < kSideFactor * dr && dr < kSideFactor * dl)
                ++alike;
        }
        if (2 * alike <= n)
            return false;
        if (SpreadScore(c.left, n, true) < kSpreadFactor * n || SpreadScore(c.right, n, false) < kSpreadFactor * n)
            return false;
        if (!Straight(c.left, n, c.pointX) || !Straight(c.right, n, c.pointX))
            return false;
        if (kWidestDenominator * (lastRight.end - lastLeft.start) > kWidestNumerator * windowWidth)
            return false;
        return OpenUnderPoint(page, c, n, toOpening);
    };
    WedgeCandidate found;
    if (!WalkWedges(page, window, w, w / kWidestPointDivisor, direction, test, found))
        return 0;
    const int n = std::min(static_cast<int>(found.left.size()), static_cast<int>(found.right.size())) & ~1;
    const int lastRow = found.pointRow + toOpening * (n - 1);
    SetSRect(out, found.left[static_cast<std::size_t>(n - 1)].start, std::min(found.pointRow, lastRow),
             found.right[static_cast<std::size_t>(n - 1)].end, std::max(found.pointRow, lastRow) + 1);
    // The strokes' widths, from the first row where the two traces differ.
    int differ = 0;
    int first = -1;
    for (int i = 0; i < n; ++i) {
        const StrokeRow& l = found.left[static_cast<std::size_t>(i)];
        const StrokeRow& r = found.right[static_cast<std::size_t>(i)];
        const int here = (l.start != r.start ? 1 : 0) + (l.end != r.end ? 1 : 0);
        differ += here;
        if (here > 0 && first < 0)
            first = i;
    }
    if (kDifferDenominator * differ < kDifferNumerator * n || first < 0) {
        widthLeft = widthRight = -1;
        return 1;
    }
    int sumLeft = 0, sumRight = 0;
    for (int i = first; i < n; ++i) {
        sumLeft += found.left[static_cast<std::size_t>(i)].end - found.left[static_cast<std::size_t>(i)].start;
        sumRight += found.right[static_cast<std::size_t>(i)].end - found.right[static_cast<std::size_t>(i)].start;
    }
    const int rows = n - first;
    widthLeft = (2 * sumLeft + 1) / (2 * rows);
    widthRight = (2 * sumRight + 1) / (2 * rows);
    return 1;
}
