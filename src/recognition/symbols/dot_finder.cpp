#include "recognition/symbols/dot_finder.h"

#include "recognition/pages/page/recognition_page.h"
#include "recognition/pages/runs/projections.h"
#include "recognition/pages/runs/run_lookup.h"
#include "recognition/symbols/run_reads.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

namespace
{

// A traced run continues the figure when wider than this and than half
// minWidth.
constexpr int kDotThinnestRun = 2;
// A column with no recorded row at all weighs this much against the outline.
constexpr int kDotMissingColumnWeight = 2;
// The trimmed figure keeps at least four fifths of the traced rows (h + h/4
// reaches the traced height).
constexpr int kDotTrimDivisor = 4;
// Fewer than half the rows of a dot may be too wide.
constexpr int kDotTooWideShare = 2;
// Rows a scanned staff line may reach beyond half its thickness either side
// of its middle row.
constexpr int kCutLineSlack = 1;
// A figure whose ink goes on this many rows beyond both its top and its
// bottom, within its columns, is a piece of an upright stroke (rows).
constexpr int kStrokeRunOn = 2;

struct DotLimits {
    int minWidth;
    int maxWidth;
};

// The figure of one candidate while it is measured.
class CDotCandidate
{
public:
    CDotCandidate(const CRecognitionPage& page, const SRect& rect, std::int16_t* edges, DotLimits limits)
        : m_page(page), m_rect(rect), m_edges(edges), m_limits(limits)
    {
    }

    // Traces, trims and measures the figure of the candidate run through
    // (xm, ym); true when it is a dot. boxRight is set once the box is known (else left at -1).
    bool Measure(int xm, int ym, int rightMargin, int& boxRight);
    const SRect& Found() const { return m_found; }
    int RightmostEdge() const { return m_rightmost; }

private:
    bool Continues(const PageRun& run) const
    {
        return run.black && run.Width() > kDotThinnestRun && run.Width() > m_limits.minWidth / 2;
    }
    // The rows ym, ym + step, ... that continue the figure, to `limit`
    // (exclusive); the last such row.
    int Trace(int xm, int ym, int step, int limit) const;
    bool WhiteAt(int x, int y) const { return !RowRunAt(m_page, x, y).black; }
    bool Left(int row) const;
    int LeftEdge(int row) const { return m_edges[2 * (row - m_t)]; }
    int RightEdge(int row) const { return m_edges[2 * (row - m_t) + 1]; }
    bool RowSweep(int xm, int& against, int& along);
    void ColumnSweep(int& against, int& along) const;

    const CRecognitionPage& m_page;
    SRect m_rect;
    std::int16_t* m_edges;
    DotLimits m_limits;
    int m_t = 0;
    int m_b = 0;
    int m_ym2 = 0;
    int m_left = 0;
    int m_right = 0;
    int m_mx = 0;
    int m_rightmost = 0;
    SRect m_found{};
};

int CDotCandidate::Trace(int xm, int ym, int step, int limit) const
{
    int a = xm;
    int b = xm;
    int last = ym - step;
    for (int row = ym; step < 0 ? row > limit : row < limit; row += step) {
        bool continued = false;
        for (int x = a; x <= b;) {
            const PageRun run = RowRunAt(m_page, x, row);
            if (Continues(run)) {
                continued = true;
                if (run.Width() >= m_limits.minWidth && run.Width() <= m_limits.maxWidth) {
                    a = run.start;
                    b = run.end;
                }
                break;
            }
            x = std::max(run.end, x + 1);
        }
        if (!continued)
            break;
        last = row;
    }
    return last;
}

bool CDotCandidate::RowSweep(int xm, int& against, int& along)
{
    const int h = m_b - m_t + 1;
    int previousLeft = xm;
    int previousRight = xm;
    int tooWide = 0;
    for (int row = m_t; row < m_b; ++row) {
        const PageRun run = RowRunAt(m_page, xm, row);
        if (!run.black)
            return false;
        int left = previousLeft;
        int right = previousRight;
        if (run.Width() - 1 > m_limits.maxWidth) {
            ++tooWide;
        } else {
            left = run.start;
            right = run.end - 1;
            // Down to ym2 the outline widens, below it narrows.
            const bool widening = row <= m_ym2;
            const int leftOut = previousLeft - left;
            const int rightOut = right - previousRight;
            for (const int out : {leftOut, rightOut}) {
                if (out == 0)
                    continue;
                const bool expected = widening ? out > 0 : out < 0;
                if (expected)
                    ++along;
                else
                    against += std::abs(out);
            }
        }
        m_edges[2 * (row - m_t)] = static_cast<std::int16_t>(left);
        m_edges[2 * (row - m_t) + 1] = static_cast<std::int16_t>(right);
        previousLeft = left;
        previousRight = right;
    }
    return kDotTooWideShare * tooWide < h;
}

void CDotCandidate::ColumnSweep(int& against, int& along) const
{
    int previousTop = m_ym2;
    int previousBottom = m_ym2;
    for (int x = m_left; x <= m_right; ++x) {
        const bool leftHalf = x <= m_mx;
        const auto reaches = [&](int row) { return leftHalf ? LeftEdge(row) <= x : RightEdge(row) >= x; };
        int top = -1;
        for (int row = m_t; row <= m_ym2 && row < m_b; ++row)
            if (reaches(row)) {
                top = row;
                break;
            }
        int bottom = -1;
        for (int row = m_b - 1; row >= m_ym2; --row)
            if (reaches(row)) {
                bottom = row;
                break;
            }
        if (top < 0 && bottom < 0) {
            against += kDotMissingColumnWeight;
            continue;
        }
        if (top < 0)
            top = bottom;
        if (bottom < 0)
            bottom = top;
        // Towards mx the figure grows: in the left half the top moves up and
        // the bottom down; in the right half the reverse.
        const int topUp = previousTop - top;
        const int bottomDown = bottom - previousBottom;
        for (const int grows : {topUp, bottomDown}) {
            if (grows == 0)
                continue;
            const bool expected = leftHalf ? grows > 0 : grows < 0;
            if (expected)
                ++along;
            else
                against += std::abs(grows);
        }
        previousTop = top;
        previousBottom = bottom;
    }
}

bool CDotCandidate::Measure(int xm, int ym, int rightMargin, int& boxRight)
{
    boxRight = -1;
    // Trace up and down, at most a rectangle's height beyond it.
    const int height = m_page.Height();
    const int upLimit = std::max(-1, 2 * m_rect.top - m_rect.bottom - 1);
    const int downLimit = std::min(height, 2 * m_rect.bottom - m_rect.top);
    const int T0 = Trace(xm, ym, -1, upLimit);
    const int B0 = Trace(xm, ym, 1, downLimit);
    if (T0 > ym || B0 < ym)
        return false;
    int T = T0;
    int B = B0;

    // Trim by the runs through column xm.
    int t = T;
    while (t < ym && WhiteAt(xm, t))
        ++t;
    const bool topSkipped = t > T;
    while (t < ym && (WhiteAt(xm, t) || RowRunAt(m_page, xm, t).Width() > m_limits.maxWidth))
        ++t;
    int b = B;
    while (b > ym && WhiteAt(xm, b))
        --b;
    const bool bottomSkipped = b < B;
    while (b > ym && (WhiteAt(xm, b) || RowRunAt(m_page, xm, b).Width() > m_limits.maxWidth))
        --b;
    if (!topSkipped)
        T = t;
    if (!bottomSkipped)
        B = b;
    const int h = b - t + 1;
    if (h < m_limits.minWidth || h + h / kDotTrimDivisor < B - T + 1)
        return false;
    m_t = t;
    m_b = b;
    m_ym2 = t + ((b - t) >> 1);
    if (m_b <= m_t)
        return false;

    // The row sweep: the outline widens down to ym2 and narrows below.
    int against = 0;
    int along = 0;
    if (!RowSweep(xm, against, along))
        return false;

    // The box from the second outermost edges, row t counting twice.
    std::vector<int> lefts{LeftEdge(t)};
    std::vector<int> rights{RightEdge(t)};
    for (int row = t; row < b; ++row) {
        lefts.push_back(LeftEdge(row));
        rights.push_back(RightEdge(row));
    }
    std::sort(lefts.begin(), lefts.end());
    std::sort(rights.begin(), rights.end(), std::greater<int>());
    m_left = lefts[1];
    m_right = rights[1];
    m_rightmost = rights[0];
    boxRight = m_right;
    m_mx = m_left + ((m_right - m_left) >> 1);
    const int w = m_right - m_left + 1;
    if (std::max(h, w) >= 2 * std::min(h, w))
        return false;
    const int toLeft = m_mx - LeftEdge(m_ym2);
    const int toRight = RightEdge(m_ym2) - m_mx;
    const int a = std::max(toLeft, toRight);
    const int c = std::min(toLeft, toRight);
    if (2 * c < a || w >= a + ((a + c + 1) >> 1) + c + 1)
        return false;
    if (w < m_limits.minWidth || w > m_limits.maxWidth || h < m_limits.minWidth || h > m_limits.maxWidth)
        return false;
    if (rightMargin > 0 && m_right >= m_rect.right - rightMargin)
        return false;

    // The column sweep, then the outline's verdict.
    ColumnSweep(against, along);
    const double perimeter = 2.0 * ((m_right - m_left) + (b - t)) + 4.0;
    const bool convex = against / perimeter <= kDotMaxAgainst && along / perimeter >= kDotMinAlong &&
                        (along - against) / perimeter >= kDotMinMargin;
    if (!convex && against != 0)
        return false;
    SetSRect(m_found, m_left, t, m_right, b + 1);
    return true;
}

} // namespace

int FindDotInRect(const CRecognitionPage& page, const SRect& rect, std::int16_t* rowCounts, std::int16_t* edges,
                  int minWidth, int maxWidth, int rightMargin, SRect& found)
{
    // Black pixels per row of the window.
    if (rect.bottom < rect.top)
        return 0;
    const int rows = rect.bottom - rect.top;
    std::fill(rowCounts, rowCounts + rows, std::int16_t{0});
    int min = 0, max = 0, mean = 0;
    ProjectRectRows(page, rect, min, max, mean, rowCounts, PageRowRuns(page));

    const int firstX = rect.left + minWidth - 1;
    const int lastX = rect.right - minWidth;
    const bool wideEnough = firstX < lastX;
    CDotCandidate candidate(page, rect, edges, DotLimits{minWidth, maxWidth});
    // Bands of rows holding at least minWidth black pixels.
    int bandStart = -1;
    for (int row = rect.top; row < rect.bottom; ++row) {
        const bool full = rowCounts[row - rect.top] >= minWidth;
        if (full && bandStart < 0)
            bandStart = row;
        if (bandStart < 0 || (full && row + 1 < rect.bottom))
            continue;
        const int ending = row;
        const int start = bandStart;
        bandStart = -1;
        if (ending - start < minWidth || !wideEnough)
            continue;
        // The candidates of the band's middle row.
        const int ym = start + ((ending - start) >> 1);
        int previousStart = -1;
        for (int x = firstX; x < lastX;) {
            const PageRun run = RowRunAt(page, x, ym);
            int boxRight = -1;
            if (run.black && run.start != previousStart) {
                previousStart = run.start;
                const int from = std::max<int>(run.start, rect.left);
                const int to = std::min<int>(run.end, rect.right);
                const int xm = from + ((to - from) >> 1);
                if (candidate.Measure(xm, ym, rightMargin, boxRight)) {
                    found = candidate.Found();
                    return candidate.RightmostEdge() & 0xFFFF;
                }
            }
            x = (boxRight >= 0 ? std::max(x, boxRight) : x) + std::max(minWidth, 1);
        }
    }
    return 0;
}

bool DotStandsAlone(const CRecognitionPage& page, const SRect& figure, int gap)
{
    const int left = figure.left - gap;
    const int right = figure.right + gap;
    int ring = 0;
    int black = 0;
    for (int y = figure.top - gap; y < figure.bottom + gap; ++y) {
        const bool beside = y >= figure.top && y < figure.bottom;
        int rowRing = 0;
        int rowBlack = 0;
        std::int16_t x = static_cast<std::int16_t>(left);
        while (x < right) {
            std::int16_t end = x;
            const int colour = FindRunInRow(page, x, end, y);
            const int from = std::max<int>(x, left);
            const int to = std::min<int>(end, right);
            // Beside the figure only the ring's two ends count.
            const int inside = beside ? std::max(0, std::min(to, static_cast<int>(figure.right)) -
                                                        std::max(from, static_cast<int>(figure.left)))
                                      : 0;
            rowRing += to - from - inside;
            if (colour == 0)
                rowBlack += to - from - inside;
            if (end <= x)
                break;
            x = end;
        }
        // A staff or ledger line across the whole ring is no part of a
        // neighbour.
        if (rowBlack == rowRing)
            continue;
        ring += rowRing;
        black += rowBlack;
    }
    return black <= kDotRingInk * ring;
}

bool DotCutAtAStaffLine(const CRecognitionPage& page, const SRect& figure, std::span<const int> lineRows,
                        int thickness)
{
    const int xm = figure.left + (figure.right - figure.left) / 2;
    // A line's rows reach half its thickness either side of its middle row,
    // widened by kCutLineSlack for a scan's uneven lines.
    const int reach = thickness / 2 + kCutLineSlack;
    const auto inkAt = [&](int y) {
        return y >= 0 && y < page.Height() && RowRunAt(page, xm, y).black;
    };
    for (const int line : lineRows) {
        // `figure.bottom` is exclusive: its last row is bottom - 1.
        if (std::abs(figure.bottom - 1 - line) <= reach && inkAt(line + reach + 1))
            return true;
        if (std::abs(figure.top - line) <= reach && inkAt(line - reach - 1))
            return true;
    }
    return false;
}

bool DotOnAStroke(const CRecognitionPage& page, const SRect& figure)
{
    // A scanned stroke wavers by a column, so any of the figure's columns
    // holding ink counts.
    const auto inkAt = [&](int y) {
        if (y < 0 || y >= page.Height())
            return false;
        for (int x = figure.left; x < figure.right; ++x)
            if (RowRunAt(page, x, y).black)
                return true;
        return false;
    };
    // `figure.bottom` is exclusive.
    for (int k = 1; k <= kStrokeRunOn; ++k)
        if (!inkAt(figure.top - k) || !inkAt(figure.bottom - 1 + k))
            return false;
    return true;
}
