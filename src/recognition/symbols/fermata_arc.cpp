// The fermata test: of the candidates of the shared stroke walk, the first
// arc whose strokes are alike, open round the point, spread steadily, are
// of like thickness, and hold a dot between them.

#include "recognition/symbols/wedge_trace.h"

#include "recognition/symbols/dot_finder.h"
#include "recognition/symbols/speckled_dot.h"

#include <algorithm>

namespace
{

// Like the wedge's: strokes within 2/3 of each other's length, sides
// within a factor of 2, spreading scored +8 out, +1 level, -10 in.
constexpr int kArcLikeNumerator = 2;
constexpr int kArcLikeDenominator = 3;
constexpr int kArcSideFactor = 2;
constexpr int kArcOutwardScore = 8;
constexpr int kArcLevelScore = 1;
constexpr int kArcInwardScore = 10;
constexpr int kArcSpreadFactor = 2;
// The arc is at least a/2 rows high; its opening w to 4w.
constexpr int kArcShortestDivisor = 2;
constexpr int kArcWidestOpening = 4; // in w
// At least 3n/5 of the 2n traced values differ between the strokes.
constexpr int kArcDifferNumerator = 3;
constexpr int kArcDifferDenominator = 5;
// The stroke widths within a factor of 2 of each other.
constexpr int kArcWidthFactor = 2;
// The crest's top row is at most 3w/4 wide. An arc is flat at its crest,
// not pointed like a wedge: its top row is about w/2 on engraved pages and
// a turned page, straightened, widened it a pixel past the wedge's w/2.
constexpr int kArcWidestPointNumerator = 3;
constexpr int kArcWidestPointDenominator = 4;
// The dot: at least 2 pixels across.
constexpr int kArcSmallestDot = 2;

int ArcSpread(const std::vector<StrokeRow>& rows, int n, bool leftEdge)
{
    int score = 0;
    for (int i = 1; i < n; ++i) {
        const int step = leftEdge ? rows[i - 1].start - rows[i].start : rows[i].end - rows[i - 1].end;
        score += step > 0 ? kArcOutwardScore * step : step == 0 ? kArcLevelScore : kArcInwardScore * step;
    }
    return score;
}

} // namespace

int TraceFermataArc(const CRecognitionPage& page, const SRect& window, int a, int w, int direction,
                    std::int16_t* rows, std::int16_t* edges, SRect& out, int& widthLeft, int& widthRight)
{
    widthLeft = widthRight = 0;
    const int toOpening = direction == 0 ? 1 : -1;
    SRect result{};
    int resultLeft = 0, resultRight = 0;
    const auto test = [&](const WedgeCandidate& c) {
        const auto row = [](const std::vector<StrokeRow>& s, int i) { return s[static_cast<std::size_t>(i)]; };
        const int l = static_cast<int>(c.left.size());
        const int r = static_cast<int>(c.right.size());
        if (kArcLikeDenominator * l < kArcLikeNumerator * r || kArcLikeDenominator * r < kArcLikeNumerator * l)
            return false;
        const int n = std::min(l, r) & ~1;
        if (n < a / kArcShortestDivisor || n < 2)
            return false;
        const StrokeRow lastLeft = row(c.left, n - 1);
        const StrokeRow lastRight = row(c.right, n - 1);
        const int opening = lastRight.end - lastLeft.start;
        if (opening < w || opening > kArcWidestOpening * w || c.pointX <= lastLeft.start ||
            c.pointX >= lastRight.end - 1)
            return false;
        const int halfway = c.pointRow + toOpening * n / 2;
        if (halfway < window.top || halfway >= window.bottom)
            return false;
        const int middle = (lastLeft.start + lastRight.end) / 2;
        int alike = 0;
        for (int i = 0; i < n; ++i) {
            const int dl = middle - row(c.left, i).start;
            const int dr = row(c.right, i).end - middle;
            if (dl < kArcSideFactor * dr && dr < kArcSideFactor * dl)
                ++alike;
        }
        if (2 * alike <= n || ArcSpread(c.left, n, true) < kArcSpreadFactor * n ||
            ArcSpread(c.right, n, false) < kArcSpreadFactor * n)
            return false;
        int differ = 0;
        int first = -1;
        for (int i = 0; i < n; ++i) {
            const int here = (row(c.left, i).start != row(c.right, i).start ? 1 : 0) +
                             (row(c.left, i).end != row(c.right, i).end ? 1 : 0);
            differ += here;
            if (here > 0 && first < 0)
                first = i;
        }
        if (kArcDifferDenominator * differ < kArcDifferNumerator * n || first < 0)
            return false;
        int sumLeft = 0, sumRight = 0;
        for (int i = first; i < n; ++i) {
            sumLeft += row(c.left, i).end - row(c.left, i).start;
            sumRight += row(c.right, i).end - row(c.right, i).start;
        }
        const int widthL = (2 * sumLeft + 1) / (2 * (n - first));
        const int widthR = (2 * sumRight + 1) / (2 * (n - first));
        if (widthL >= kArcWidthFactor * widthR || widthR >= kArcWidthFactor * widthL)
            return false;
        // The arc's box, and the dot between its strokes.
        const int lastRow = c.pointRow + toOpening * (n - 1);
        SRect box{};
        SetSRect(box, lastLeft.start, std::min(c.pointRow, lastRow), lastRight.end, std::max(c.pointRow, lastRow) + 1);
        const int m = (n / 2 + 1) & ~1;
        const int k = (m + n) / 2 - 1;
        const int dotFrom = c.pointRow + toOpening * n / 2;
        const int dotTo = dotFrom + toOpening * n;
        SRect dotWindow{};
        SetSRect(dotWindow, row(c.left, k).end, std::min(dotFrom, dotTo), row(c.right, k).start,
                 std::max(dotFrom, dotTo) + 1);
        SRect dot{};
        if (IsSRectEmpty(dotWindow))
            return false;
        // A noisy scan's salt breaks the dot's outline; read across it, down
        // the point's column, once the arc itself has passed.
        if (FindDotInRect(page, dotWindow, rows, edges, kArcSmallestDot, box.right - box.left, 0, dot) == 0 &&
            !FindSpeckledDot(page, dotWindow, c.pointX, w, dot))
            return false;
        box.bottom = std::max(box.bottom, dot.bottom);
        result = box;
        resultLeft = widthL;
        resultRight = widthR;
        return true;
    };
    WedgeCandidate found;
    if (!WalkWedges(page, window, w, kArcWidestPointNumerator * w / kArcWidestPointDenominator, direction, test,
                    found))
        return 0;
    out = result;
    widthLeft = resultLeft;
    widthRight = resultRight;
    return 1;
}
