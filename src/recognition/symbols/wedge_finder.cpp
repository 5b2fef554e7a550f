#include "recognition/symbols/wedge_finder.h"

#include "recognition/pages/page/recognition_page.h"
#include "recognition/symbols/run_reads.h"
#include "recognition/symbols/stroke_extents.h"

#include <algorithm>
#include <cstdlib>

namespace
{

// Two strokes traced over the same number of columns are one stroke unless
// at least a third of their recorded rows differ.
constexpr int kWedgeDifferNumerator = 1;
constexpr int kWedgeDifferDenominator = 3;
// A stroke is straight when at least three quarters of its columns hold the
// line from the point to its end.
constexpr int kWedgeOnLineNumerator = 3;
constexpr int kWedgeOnLineDenominator = 4;

struct RowSpan {
    int start;
    int end;
};

// The wedge search over one rectangle.
class CWedgeSearch
{
public:
    CWedgeSearch(const CRecognitionPage& page, const SRect& rect, int length, std::int16_t* upper,
                 std::int16_t* lower)
        : m_page(page), m_rect(rect), m_nLength(length), m_upper(upper), m_lower(lower),
          m_nWidth(rect.right - rect.left), m_nHeight(rect.bottom - rect.top),
          m_rows(page, rect.top - m_nHeight, rect.bottom + m_nHeight)
    {
    }

    // The point, the two strokes and their tests for the candidate run [start, end) of the centre column.
    bool Test(int start, int end, SRect& found);

private:
    // One stroke traced leftwards from the point into `out`;
    // the count of columns, or -1 when it runs longer than 2 Wd.
    int TraceStroke(int xr, int p0, bool lowerStroke, std::int16_t* out);
    RowSpan Upper(int k) const { return {m_upper[2 * k], m_upper[2 * k + 1]}; }
    RowSpan Lower(int k) const { return {m_lower[2 * k], m_lower[2 * k + 1]}; }

    const CRecognitionPage& m_page;
    SRect m_rect;
    int m_nLength;
    std::int16_t* m_upper;
    std::int16_t* m_lower;
    int m_nWidth;
    int m_nHeight;
    // The point's walk reads each column's rows twice, and a stroke's trace
    // the rows of the column before: the rows of the rectangle and a
    // rectangle's height above and below it are kept.
    CRowRunCache m_rows;
};

int CWedgeSearch::TraceStroke(int xr, int p0, bool lowerStroke, std::int16_t* out)
{
    int r0 = p0;
    int r1 = p0;
    const int maxEntries = 2 * m_nWidth;
    for (int k = 0;; ++k) {
        const int x = xr - k;
        const int middle = (r0 + r1) / 2;
        const int row = lowerStroke ? FindRowOfWidestLeftExtent(m_rows, x, middle, r1, 1, 2 * m_nHeight)
                                    : FindRowOfWidestLeftExtent(m_rows, x, r0, middle, 0, 2 * m_nHeight);
        const PageRun run = ColumnRunAt(m_page, x, row);
        if (!run.black || run.Width() >= (m_nHeight >> 1))
            return k;
        if (k >= maxEntries)
            return -1;
        r0 = run.start;
        r1 = run.end;
        out[2 * k] = static_cast<std::int16_t>(r0);
        out[2 * k + 1] = static_cast<std::int16_t>(r1);
    }
}

bool CWedgeSearch::Test(int start, int end, SRect& found)
{
    // The point, followed rightwards along the widest reach.
    const int x0 = (m_rect.left + m_rect.right) / 2;
    int g = (start + end) / 2;
    int w = g;
    int xr = x0 - 1;
    for (int x = x0;; ++x) {
        const PageRun row = m_rows.At(x, g);
        if (!row.black || row.Width() == 0 || row.Width() > 2 * m_nWidth)
            break;
        const PageRun column = ColumnRunAt(m_page, x, g);
        const int o = FindRowOfWidestRightExtent(m_rows, x, column.start, column.end, 0, 2 * m_nHeight);
        const int t = FindRowOfWidestRightExtent(m_rows, x, column.start, column.end, 1, 2 * m_nHeight);
        w = (column.start + column.end) / 2;
        g = std::abs(t - w) < std::abs(o - w) ? t : o;
        xr = x;
    }
    const int p0 = w;

    // The upper and the lower stroke.
    const int nU = TraceStroke(xr, p0, false, m_upper);
    const int nD = TraceStroke(xr, p0, true, m_lower);
    if (nU < 0 || nD < 0)
        return false;

    // Two strokes of a like length that are not one.
    if (nU == nD) {
        int differing = 0;
        for (int k = 0; k < nU; ++k) {
            differing += Upper(k).start != Lower(k).start ? 1 : 0;
            differing += Upper(k).end != Lower(k).end ? 1 : 0;
        }
        if (kWedgeDifferDenominator * differing < kWedgeDifferNumerator * 2 * nU)
            return false;
    }
    if (nU > 2 * nD || nD > 2 * nU)
        return false;
    int n = std::min(nU, nD);
    n -= n & 1;
    if (n < 2 || n < m_nLength - m_nLength / 4 || n > kWedgeMaxLengthFactor * m_nLength)
        return false;
    if (xr - n > m_rect.right || xr - n / 2 < m_rect.left || xr - n / 2 > m_rect.right)
        return false;

    // The upper stroke rises to the left, the lower one falls.
    if (!(Upper(0).start > Upper(n / 2).start && Upper(n / 2).start > Upper(n - 1).start))
        return false;
    if (!(Lower(0).end < Lower(n / 2).end && Lower(n / 2).end < Lower(n - 1).end))
        return false;

    // Each stroke keeps moving its own way.
    int upperScore = 0;
    int lowerScore = 0;
    for (int k = 0; k + 1 < n; ++k) {
        const int rise = Upper(k).start - Upper(k + 1).start;
        upperScore += rise > 0 ? kWedgeUpperRise * rise : rise == 0 ? kWedgeUpperLevel : -kWedgeUpperFall * -rise;
        const int fall = Lower(k + 1).end - Lower(k).end;
        lowerScore += fall > 0 ? kWedgeLowerFall * fall : fall == 0 ? kWedgeLowerLevel : -kWedgeLowerRise * -fall;
    }
    if (upperScore <= kWedgeScoreFactor * n || lowerScore <= kWedgeScoreFactor * n)
        return false;

    // Each stroke lies along the line from the point to its end.
    const auto straight = [&](auto span, bool down) {
        const int mid = ((span(n - 2).start + span(n - 2).end) / 2 + (span(n - 1).start + span(n - 1).end) / 2) / 2;
        int hits = 0;
        for (int k = 0; k < n; ++k) {
            const int y = down ? p0 + (k * (mid - p0)) / n : p0 - (k * (p0 - mid)) / n;
            hits += span(k).start <= y && y <= span(k).end ? 1 : 0;
        }
        return kWedgeOnLineDenominator * hits >= kWedgeOnLineNumerator * n;
    };
    if (!straight([&](int k) { return Upper(k); }, false) || !straight([&](int k) { return Lower(k); }, true))
        return false;

    SetSRect(found, xr - n, Upper(n - 1).start, xr, Lower(n - 1).end);
    return true;
}

} // namespace

int IsWedgeAt(const CRecognitionPage& page, const SRect& rect, int strokeBase, int length, std::int16_t* upper,
              std::int16_t* lower, SRect& found)
{
    const int x0 = (rect.left + rect.right) / 2;
    const int width = rect.right - rect.left;
    CWedgeSearch search(page, rect, length, upper, lower);
    // The black runs of the centre column, from the top.
    for (int y = rect.top;;) {
        const PageRun run = ColumnRunAt(page, x0, y);
        if (run.Width() <= 0)
            return 0;
        const bool candidate = run.black && run.start >= rect.top && run.end <= rect.bottom + strokeBase &&
                               RowRunAt(page, x0, run.start).Width() <= 2 * width;
        if (candidate && search.Test(run.start, run.end, found))
            return 1;
        if (run.end >= rect.bottom)
            return 0;
        y = run.end;
    }
}
