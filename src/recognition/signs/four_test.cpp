// The test that a digit read as a 4 or a 1 has the 4's diagonal and bar:
// the white beside the diagonal is traced down from the top right, and the
// ink along the left edge, above the staff line that crosses the digit.

#include "recognition/signs/time_digits.h"
#include "recognition/symbols/run_reads.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace
{

// The most rows each trace follows (rows).
constexpr int kMaxTraceRows = 128;
// The smallest margin of down-left moves over up-right moves (moves).
constexpr int kMinFourMargin = 2;

// Step 1: the row near the top where the white at the right edge reaches
// furthest left.
int TopRow(const CRecognitionPage& page, const SRect& region, int h, int lineRow)
{
    const int probe = region.right - 1;
    int best = INT_MAX;
    int row = region.top;
    for (int y = region.top; y <= region.top + (h + 5) / 10 && y < lineRow; ++y) {
        const PageRun run = RowRunAt(page, probe, y);
        if (run.black)
            continue;
        if (run.start < best) {
            best = run.start;
            row = y;
        } else if (run.start > best) {
            break;
        }
    }
    return row;
}

// Step 2: the first row whose white at the right edge starts right of
// three eighths of the width; -1 when none does before the line.
int DiagonalRow(const CRecognitionPage& page, const SRect& region, int w, int from, int lineRow)
{
    const int probe = region.right - 1;
    const int inner = region.left + (3 * w + 4) / 8;
    for (int y = from; y < lineRow; ++y) {
        PageRun run = RowRunAt(page, probe, y);
        if (run.black) {
            if (run.start <= inner)
                continue;
            if (run.end > region.right + ((w + 2) >> 2))
                continue;
            run = RowRunAt(page, run.start - 1, y);
        }
        if (run.start > inner)
            return y;
    }
    return -1;
}

// Step 3: the first row after the diagonal row whose probe three quarters
// across lies neither in white across the whole region nor in ink that
// covers it or reaches a quarter beyond it; -1 when none before the line.
int BarRow(const CRecognitionPage& page, const SRect& region, int w, int from, int lineRow)
{
    const int probe = region.left + (3 * w + 2) / 4;
    for (int y = from; y < lineRow; ++y) {
        const PageRun run = RowRunAt(page, probe, y);
        const bool covers = run.start <= region.left && run.end >= region.right;
        if (!run.black && covers)
            continue;
        if (run.black &&
            (covers || run.start <= region.left - w / 4 || run.end >= region.right + w / 4))
            continue;
        return y;
    }
    return -1;
}

// Step 4: the left end of the white followed from the right edge down.
std::vector<int> EdgeTrace(const CRecognitionPage& page, const SRect& region, int w, int from,
                           int lineRow)
{
    std::vector<int> p;
    int probe = region.right - 1;
    for (int y = from; y < lineRow && static_cast<int>(p.size()) < kMaxTraceRows; ++y) {
        PageRun run = RowRunAt(page, probe, y);
        if (run.black) {
            const int reach = (w + 2) / 4;
            if (probe - run.start >= reach && run.end - probe >= reach)
                break;
            probe = probe - run.start < run.end - probe ? run.start - 1 : run.end;
            run = RowRunAt(page, probe, y);
        }
        if (run.start < region.left) {
            p.push_back(region.left);
        } else {
            p.push_back(run.start);
            probe = run.start;
        }
    }
    return p;
}

// Step 5: where the ink starts along the left edge.
std::vector<int> InkStarts(const CRecognitionPage& page, const SRect& region, int from, int lineRow)
{
    std::vector<int> q;
    for (int y = from; y < lineRow && static_cast<int>(q.size()) < kMaxTraceRows; ++y) {
        const PageRun run = RowRunAt(page, region.left, y);
        q.push_back(run.black || run.end >= region.right ? region.right : run.end);
    }
    return q;
}

} // namespace

int FourTest(const CRecognitionPage& page, const SRect& region, int lineRow)
{
    const int w = region.right - region.left;
    const int h = region.bottom - region.top;
    const int start = TopRow(page, region, h, lineRow);
    const int row2 = DiagonalRow(page, region, w, start, lineRow);
    if (row2 < 0)
        return 0;
    const int row3 = BarRow(page, region, w, row2 + 1, lineRow);
    if (row3 < 0)
        return 0;
    const int from = row3 > row2 + 1 ? row3 : row2;
    const std::vector<int> p = EdgeTrace(page, region, w, from, lineRow);
    const std::vector<int> q = InkStarts(page, region, from, lineRow);

    // 6. Moves down to the left (a) against moves the other way (b).
    const int k = static_cast<int>(p.size());
    if (k < 4)
        return 0;
    int a = 0;
    int b = 0;
    bool havePrevious = false;
    int previous = 0;
    for (int v : p) {
        if (v == region.left) {
            ++b;
            continue;
        }
        if (havePrevious)
            ++(v <= previous ? a : b);
        previous = v;
        havePrevious = true;
    }
    for (std::size_t i = 1; i < q.size(); ++i) {
        if (q[i] < q[i - 1])
            ++a;
        else if (q[i] > q[i - 1])
            ++b;
    }
    const int n = k + static_cast<int>(q.size());
    if (a <= (n + 4) / 8 || b >= (n + 2) / 4)
        return 0;
    return a >= b + std::max((n + 8) / 16, kMinFourMargin) ? 4 : 0;
}
