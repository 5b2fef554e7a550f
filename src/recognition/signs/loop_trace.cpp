// The hole of one half of a digit, traced row by row through the page's
// row runs, and the loop code of a digit from its two halves.

#include "recognition/signs/time_digits.h"
#include "recognition/symbols/run_reads.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace
{

// The most rows a hole's downward trace records (rows).
constexpr int kMaxLoopRows = 128;
// The smallest weight margin between the strokes (pixels).
constexpr int kMinHeavierMargin = 2;
// A stroke width gauge within which a black run reaches the region's edge
// (pixels).
constexpr int kEdgeSlack = 1;

bool IsBlack(const CRecognitionPage& page, int x, int y)
{
    return RowRunAt(page, x, y).black;
}

// The strokes beside one row of the hole: the left stroke [lStart, lEnd),
// the right one [rStart, rEnd).
struct HoleRow {
    int lStart;
    int lEnd;
    int rStart;
    int rEnd;
    bool leaks;
};

// The strokes beside the white run `white` of row y.
HoleRow StrokesBeside(const CRecognitionPage& page, const SRect& region, const PageRun& white,
                      int y)
{
    HoleRow row{};
    row.lEnd = white.start;
    const PageRun leftInk = RowRunAt(page, white.start - 1, y);
    row.lStart = leftInk.start;
    const PageRun leftGap = RowRunAt(page, leftInk.start - 1, y);
    if (leftGap.start > region.left)
        row.lStart = RowRunAt(page, leftGap.start - 1, y).start;
    if (row.lStart < region.left) {
        row.lStart = region.left;
        row.leaks = true;
    }
    row.rStart = white.end;
    const PageRun rightInk = RowRunAt(page, white.end, y);
    row.rEnd = rightInk.end;
    const PageRun rightGap = RowRunAt(page, rightInk.end, y);
    if (rightGap.end < region.right)
        row.rEnd = RowRunAt(page, rightGap.end, y).end;
    row.rStart = std::clamp<int>(row.rStart, region.left, region.right);
    row.rEnd = std::clamp<int>(row.rEnd, region.left, region.right);
    return row;
}

// The weight code of the strokes over rows [lo, hi] (step 6 of the trace).
int StrokeWeight(const std::vector<HoleRow>& rows, int lo, int hi, DigitHalf half)
{
    lo = std::max(lo, 0);
    hi = std::min(hi, static_cast<int>(rows.size()) - 1);
    if (lo > hi)
        return 0;
    long sumL = 0;
    long sumR = 0;
    int minL = INT_MAX;
    int minR = INT_MAX;
    for (int i = lo; i <= hi; ++i) {
        const HoleRow& r = rows[static_cast<std::size_t>(i)];
        const int wl = r.lEnd - r.lStart;
        const int wr = r.rEnd - r.rStart;
        sumL += wl;
        sumR += wr;
        minL = std::min(minL, wl);
        minR = std::min(minR, wr);
        if (i > lo) {
            const HoleRow& p = rows[static_cast<std::size_t>(i - 1)];
            // The stroke measured across its slant: from the row above's
            // inner edge to this row's outer edge (upper half), or the other
            // way round (lower half).
            if (half == DigitHalf::Upper) {
                minL = std::min(minL, p.lEnd - r.lStart);
                minR = std::min(minR, r.rEnd - p.rStart);
            } else {
                minL = std::min(minL, r.lEnd - p.lStart);
                minR = std::min(minR, p.rEnd - r.rStart);
            }
        }
    }
    const int n = hi - lo + 1;
    const int meanL = static_cast<int>((sumL + n / 2) / n);
    const int meanR = static_cast<int>((sumR + n / 2) / n);
    const int e = std::max(kMinHeavierMargin, ((meanL + meanR) / 2 + 1) / 3);
    if (minL < minR - e || meanL <= meanR - e)
        return kLoopRightHeavier;
    if (minR < minL - e || meanR <= meanL - e)
        return kLoopLeftHeavier;
    return 0;
}

// Whether the hole's outline bulges like a loop: edges moving outwards in
// its upper half and inwards in its lower half agree.
bool LoopShaped(const std::vector<HoleRow>& rows)
{
    const int k = static_cast<int>(rows.size());
    int agree = 0;
    int disagree = 0;
    for (int i = 1; i < k; ++i) {
        const HoleRow& p = rows[static_cast<std::size_t>(i - 1)];
        const HoleRow& r = rows[static_cast<std::size_t>(i)];
        const int sign = i <= (k >> 1) ? 1 : -1;
        const int moves[4] = {p.lStart - r.lStart, p.lEnd - r.lEnd, r.rStart - p.rStart,
                              r.rEnd - p.rEnd};
        for (int m : moves) {
            if (m * sign > 0)
                ++agree;
            else if (m * sign < 0)
                ++disagree;
        }
    }
    return disagree <= agree;
}

} // namespace

int TraceLoop(const CRecognitionPage& page, const SRect& region, DigitHalf half)
{
    const int middleRow = (region.top + region.bottom) >> 1;
    const int halfTop = half == DigitHalf::Upper ? region.top : middleRow + 1;
    const int halfBottom = half == DigitHalf::Upper ? middleRow : region.bottom;
    const int a = half == DigitHalf::Upper ? middleRow - 1 : region.bottom - 1;
    const int hh = halfBottom - halfTop;
    const int middleX = (region.left + region.right) >> 1;

    // 1. The column the hole is traced on.
    const int r0 = a - (hh >> 1);
    int f = middleX;
    const PageRun atMiddle = RowRunAt(page, middleX, r0);
    if (atMiddle.black) {
        if (atMiddle.start <= region.left + kEdgeSlack && atMiddle.end >= region.right - kEdgeSlack)
            return -1;
        const PageRun left = RowRunAt(page, atMiddle.start - 1, r0);
        if (left.start > region.left) {
            f = (left.start + left.end) >> 1;
        } else {
            const PageRun right = RowRunAt(page, atMiddle.end, r0);
            if (right.end >= region.right)
                return -1;
            f = (right.start + right.end) >> 1;
        }
    }

    // 2. The hole's lowest row: past a little white, then up through ink.
    int r = a;
    int passed = 0;
    while (r >= halfTop && passed < (hh >> 2) && !IsBlack(page, f, r)) {
        --r;
        ++passed;
    }
    if (passed >= (hh >> 2))
        r = a;
    while (r >= halfTop && IsBlack(page, f, r))
        --r;

    // 3. Up to the hole's top.
    int x = f;
    for (; r >= halfTop; --r) {
        const PageRun white = RowRunAt(page, x, r);
        if (white.black)
            break;
        if (white.start < region.left)
            return kLoopEscapesLeft;
        if (white.end > region.right)
            return kLoopEscapesRight;
        x = (white.start + white.end) >> 1;
    }
    const int holeTop = r + 1;

    // 4. Down the hole, recording the strokes beside it.
    std::vector<HoleRow> rows;
    int leaks = 0;
    for (int y = holeTop; y < halfBottom && static_cast<int>(rows.size()) < kMaxLoopRows; ++y) {
        const PageRun white = RowRunAt(page, x, y);
        if (white.black)
            break;
        if (white.start <= region.left)
            return kLoopEscapesLeft;
        if (white.end >= region.right)
            return kLoopEscapesRight;
        const HoleRow row = StrokesBeside(page, region, white, y);
        leaks += row.leaks ? 1 : 0;
        rows.push_back(row);
        x = (white.start + white.end) >> 1;
    }

    // 5. Too short, or open along its whole height.
    const int k = static_cast<int>(rows.size());
    if (k <= 3 || leaks >= k)
        return -1;

    // 6, 7. The weight near the digit's middle, kept only for a loop shape.
    const int weight = half == DigitHalf::Upper ? StrokeWeight(rows, (k >> 1) - 1, k - 1, half)
                                                : StrokeWeight(rows, 0, (k >> 1) + 1, half);
    return LoopShaped(rows) ? weight : -1;
}

int LoopCode(int upper, int lower, bool& loopFlag)
{
    loopFlag = false;
    if (upper == -1 || lower == -1)
        return 0;
    const int uh = (upper >> 8) & 3;
    const int ul = upper & 3;
    const int dh = (lower >> 8) & 3;
    const int dl = lower & 3;
    const bool escapesLeft = uh == 3;
    if (uh != 0 && dh != 0 && ul == 0 && dl == 0) {
        loopFlag = escapesLeft && uh == dh;
        return 3;
    }
    if (escapesLeft && ul == 0 && dh == 0 && dl == 0)
        return 3;
    if (upper == 0 && lower == 0) {
        loopFlag = true;
        return 8;
    }
    if (ul == 2 && dh == 2 && uh == 0 && dl == 0)
        return 8;
    if (ul != 0 && !escapesLeft && dl != 3 && dh != 3) {
        loopFlag = ul == 3;
        return 6;
    }
    if (upper == 0 && dh != 0 && dl == 0) {
        loopFlag = dh == 3;
        return 9;
    }
    return 0;
}
