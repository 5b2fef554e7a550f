// The walk shared by the wedge and fermata-arc tests: each black run down
// the window's centre column is a candidate; its point is followed away
// from the opening, then both strokes are traced toward it.

#include "recognition/symbols/wedge_trace.h"

#include "recognition/pages/runs/run_lookup.h"
#include "recognition/symbols/line_run_cache.h"

#include <algorithm>

namespace
{

// A row run through the centre as wide as 3w is no point yet; the point
// is followed while the next row's run stays within 3w; a stroke's row
// wider than 2w is not its own; runs of 3w or longer are no stroke.
constexpr int kWideRun = 3;   // in w
constexpr int kStrokeRun = 2; // in w
// A stroke's next column lies in the outer third of its row run.
constexpr int kThird = 3;
constexpr int kNoLimit = 0x7FFF;

bool RowRun(const CRecognitionPage& page, int x, int y, StrokeRow& run)
{
    std::int16_t at = static_cast<std::int16_t>(x);
    std::int16_t end = 0;
    if (FindRunInRow(page, at, end, y) != 0)
        return false;
    run = {at, end};
    return true;
}

// The length of column x's black run through y, measured below (or above) y.
int RunFrom(CColumnRunCache& columns, int x, int y, bool below, int limit)
{
    const PageRun run = columns.At(x, y);
    if (!run.black || run.end - run.start >= limit)
        return 0;
    return below ? run.end - y : y - run.start + 1;
}

int ColumnOfLongestRun(CColumnRunCache& columns, int x0, int x1, int y, int mode, int limit, bool below)
{
    if (mode == 0) {
        if (x1 - x0 < 2)
            return x0;
        const int middle = (x0 + x1) / 2;
        int best = x0;
        int bestLength = 0;
        const int reach = (x1 - x0) / 2 - 1;
        // The middle, then 1, 2, ... columns to its left and right in turn.
        for (int d = 0; d <= reach; ++d)
            for (const int x : {middle - d, middle + d}) {
                const int length = RunFrom(columns, x, y, below, limit);
                if (length > bestLength) {
                    best = x;
                    bestLength = length;
                }
                if (d == 0)
                    break;
            }
        return best;
    }
    int best = mode < 0 ? x0 : x1;
    int bestLength = 0;
    for (int x = x0; x <= x1; ++x) {
        const int length = RunFrom(columns, x, y, below, limit);
        if (mode < 0 ? length > bestLength : length >= bestLength) {
            best = x;
            bestLength = length;
        }
    }
    return best;
}

// Traces one stroke from the point's row toward the opening (`step` rows
// at a time); false when it runs longer than the window is high.
bool TraceStroke(const CRecognitionPage& page, CColumnRunCache& columns, int x, int row, int step, int side, int w,
                 int most, std::vector<StrokeRow>& rows)
{
    rows.clear();
    for (int y = row;; y += step) {
        StrokeRow run{};
        if (!RowRun(page, x, y, run))
            return true;
        if (run.end - run.start > kStrokeRun * w) {
            if (rows.empty())
                return true;
            run = rows.back();
        }
        rows.push_back(run);
        if (static_cast<int>(rows.size()) > most)
            return false;
        const int third = (run.end - run.start) / kThird;
        const int x0 = side < 0 ? run.start : run.end - 1 - third;
        const int x1 = side < 0 ? run.start + third : run.end - 1;
        x = step > 0 ? ColumnOfLongestRunBelow(columns, x0, x1, y, side, kWideRun * w)
                     : ColumnOfLongestRunAbove(columns, x0, x1, y, side, kWideRun * w);
    }
}

} // namespace

int ColumnOfLongestRunBelow(CColumnRunCache& columns, int x0, int x1, int y, int mode, int limit)
{
    return ColumnOfLongestRun(columns, x0, x1, y, mode, limit, true);
}

int ColumnOfLongestRunAbove(CColumnRunCache& columns, int x0, int x1, int y, int mode, int limit)
{
    return ColumnOfLongestRun(columns, x0, x1, y, mode, limit, false);
}

bool WalkWedges(const CRecognitionPage& page, const SRect& window, int w, int widestPoint, int direction,
                const std::function<bool(const WedgeCandidate&)>& test, WedgeCandidate& found)
{
    const int cx = (window.left + window.right) / 2;
    const int toOpening = direction == 0 ? 1 : -1;
    const int height = window.bottom - window.top;
    // The point's walk and the strokes' traces read the same columns row
    // after row, and every candidate's walk the columns of the one before:
    // those of the window and a window's width beside it are kept.
    const int width = window.right - window.left;
    CColumnRunCache columns(page, window.left - width, window.right + width);
    for (int y = window.top; y < window.bottom;) {
        const PageRun centre = columns.At(cx, y);
        const int next = std::max(centre.end, y + 1);
        if (!centre.black) {
            y = next;
            continue;
        }
        y = next;
        // The start row, moved into the run past rows as wide as 3w.
        int row = direction == 0 ? std::max<int>(centre.start, window.top)
                                 : std::min<int>(centre.end, window.bottom) - 1;
        StrokeRow run{};
        bool lost = false;
        while (!lost && RowRun(page, cx, row, run) && run.end - run.start >= kWideRun * w)
            row += toOpening;
        if (!RowRun(page, cx, row, run))
            lost = true;
        if (lost)
            continue;
        // The point, followed away from the opening.
        WedgeCandidate c;
        int x = cx;
        for (;;) {
            RowRun(page, x, row, run);
            x = direction == 0 ? ColumnOfLongestRunAbove(columns, run.start, run.end - 1, row, 0, kNoLimit)
                               : ColumnOfLongestRunBelow(columns, run.start, run.end - 1, row, 0, kNoLimit);
            StrokeRow beyond{};
            if (!RowRun(page, x, row - toOpening, beyond) || beyond.end - beyond.start > kWideRun * w)
                break;
            row -= toOpening;
        }
        RowRun(page, x, row, run);
        c.pointX = (run.start + run.end) / 2;
        c.pointRow = row;
        if (run.end - run.start > widestPoint || c.pointX < window.left || c.pointX >= window.right)
            continue;
        if (!TraceStroke(page, columns, x, row, toOpening, -1, w, height, c.left) ||
            !TraceStroke(page, columns, x, row, toOpening, 1, w, height, c.right))
            continue;
        if (test(c)) {
            found = std::move(c);
            return true;
        }
    }
    return false;
}
