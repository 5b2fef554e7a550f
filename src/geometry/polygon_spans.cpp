#include "geometry/polygon_spans.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace
{

int floorOf(double v)
{
    const int whole = static_cast<int>(v);
    return whole - (v < whole ? 1 : 0);
}

int ceilOf(double v)
{
    const int whole = static_cast<int>(v);
    return whole + (v > whole ? 1 : 0);
}

// Pixels x1..x2 (inclusive) of a row.
struct Span {
    int x1;
    int x2;
};

// The polygon's rows, each with what lies on it: the x where edges cross the
// row's pixel centres, and the pixels the edges pass through. Filled in two
// passes over the edges, the first counting, so that each row's entries lie
// together without sorting the whole.
class CRowTable
{
public:
    CRowTable(int top, int bottom)
        : m_nTop(top), m_aCrossingStart(static_cast<std::size_t>(bottom - top + 2), 0),
          m_aSpanStart(static_cast<std::size_t>(bottom - top + 2), 0)
    {
    }

    // Counting pass, then Allocate, then the filling pass.
    void CountCrossing(int y) { ++m_aCrossingStart[row(y) + 1]; }
    void CountSpan(int y) { ++m_aSpanStart[row(y) + 1]; }
    void Allocate()
    {
        for (std::size_t i = 1; i < m_aCrossingStart.size(); ++i) {
            m_aCrossingStart[i] += m_aCrossingStart[i - 1];
            m_aSpanStart[i] += m_aSpanStart[i - 1];
        }
        m_aCrossings.resize(m_aCrossingStart.back());
        m_aSpans.resize(m_aSpanStart.back());
        m_aCrossingFill.assign(m_aCrossingStart.begin(), m_aCrossingStart.end() - 1);
        m_aSpanFill.assign(m_aSpanStart.begin(), m_aSpanStart.end() - 1);
    }
    void AddCrossing(int y, double x) { m_aCrossings[m_aCrossingFill[row(y)]++] = x; }
    void AddSpan(int y, Span span) { m_aSpans[m_aSpanFill[row(y)]++] = span; }

    // Each row's inside (even-odd: between its first and second crossing,
    // its third and fourth, ...) and edge pixels, merged into runs.
    void Runs(std::vector<LRect>& runs)
    {
        std::vector<Span> spans;
        for (std::size_t r = 0; r + 1 < m_aCrossingStart.size(); ++r) {
            const auto crossings = m_aCrossings.begin() + static_cast<long>(m_aCrossingStart[r]);
            const auto crossingsEnd = m_aCrossings.begin() + static_cast<long>(m_aCrossingStart[r + 1]);
            std::sort(crossings, crossingsEnd);
            spans.assign(m_aSpans.begin() + static_cast<long>(m_aSpanStart[r]),
                         m_aSpans.begin() + static_cast<long>(m_aSpanStart[r + 1]));
            for (auto c = crossings; c + 1 < crossingsEnd; c += 2)
                spans.push_back({ceilOf(*c), floorOf(*(c + 1))});
            std::sort(spans.begin(), spans.end(),
                      [](const Span& a, const Span& b) { return a.x1 < b.x1; });
            const int y = m_nTop + static_cast<int>(r);
            bool open = false;
            LRect run;
            for (const Span& span : spans) {
                if (span.x1 > span.x2)
                    continue;
                if (open && span.x1 <= run.right) {
                    run.right = std::max(run.right, span.x2 + 1);
                    continue;
                }
                if (open)
                    runs.push_back(run);
                run = {span.x1, y, span.x2 + 1, y + 1};
                open = true;
            }
            if (open)
                runs.push_back(run);
        }
    }

private:
    std::size_t row(int y) const { return static_cast<std::size_t>(y - m_nTop); }

    int m_nTop;
    std::vector<std::size_t> m_aCrossingStart;
    std::vector<std::size_t> m_aSpanStart;
    std::vector<std::size_t> m_aCrossingFill;
    std::vector<std::size_t> m_aSpanFill;
    std::vector<double> m_aCrossings;
    std::vector<Span> m_aSpans;
};

// Visits what the edge from a to b puts on its rows. Crossings: the rows
// from its upper end up to, not including, its lower one, so that a vertex
// shared by two edges is crossed once. Pixels: a steep edge takes the pixel
// nearest to it in each row, a shallow one the pixels whose own row its
// height rounds to, so that its rows meet without a gap.
template <typename CrossingVisit, typename SpanVisit>
void visitEdge(SPoint a, SPoint b, CrossingVisit crossing, SpanVisit span)
{
    if (a.y == b.y) {
        span(a.y, Span{std::min(a.x, b.x), std::max(a.x, b.x)});
        return;
    }
    if (a.y > b.y)
        std::swap(a, b);
    const int low = std::min(a.x, b.x);
    const int high = std::max(a.x, b.x);
    const double slope = static_cast<double>(b.x - a.x) / (b.y - a.y);
    const bool steep = std::abs(slope) <= 1.0;
    for (int y = a.y; y <= b.y; ++y) {
        const double x = a.x + slope * (y - a.y);
        if (y < b.y)
            crossing(y, x);
        int x1 = 0;
        int x2 = 0;
        if (steep) {
            x1 = x2 = floorOf(x + 0.5);
        } else if (slope > 0) {
            x1 = ceilOf(x - slope / 2);
            x2 = ceilOf(x + slope / 2) - 1;
        } else {
            x1 = floorOf(x + slope / 2) + 1;
            x2 = floorOf(x - slope / 2);
        }
        x1 = std::clamp(x1, low, high);
        x2 = std::clamp(x2, low, high);
        span(y, Span{x1, x2});
    }
}

} // namespace

void FillPolygonSpans(CDC& dc, std::span<const SPoint> polygon, COLORREF colour)
{
    if (polygon.size() < 2)
        return;
    const auto [top, bottom] = std::minmax_element(
        polygon.begin(), polygon.end(), [](const SPoint& a, const SPoint& b) { return a.y < b.y; });
    CRowTable rows(top->y, bottom->y);
    const auto edges = [&](auto crossing, auto span) {
        for (std::size_t i = 0; i < polygon.size(); ++i)
            visitEdge(polygon[i], polygon[(i + 1) % polygon.size()], crossing, span);
    };
    edges([&](int y, double) { rows.CountCrossing(y); }, [&](int y, Span) { rows.CountSpan(y); });
    rows.Allocate();
    edges([&](int y, double x) { rows.AddCrossing(y, x); },
          [&](int y, Span s) { rows.AddSpan(y, s); });
    std::vector<LRect> runs;
    rows.Runs(runs);
    dc.FillSolidRects(runs, colour);
}
