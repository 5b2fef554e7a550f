// One band cut into candidates: the steps of its column profile mark where
// ink rises and falls again within a window; each such column strip is cut
// by its rows, each row run by its columns, each column run by its rows,
// and what is left becomes a candidate (merged with those it touches).

#include "recognition/localizers/candidate_scanner.h"

#include "recognition/localizers/score_words.h"
#include "recognition/pages/runs/projections.h"
#include "recognition/pages/runs/run_lookup.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace
{

// A rise of the column profile of at least 4 pixels starts a strip.
constexpr int kStripRise = 4;
// A row with at least 2 black pixels (more than 1) starts a row run.
constexpr int kRowRunThreshold = 1;
// A column with 3 black pixels more than the thinnest (more than min + 2)
// starts a column run.
constexpr int kColumnRunMargin = 2;
// After a strip the scan goes on 2 columns past the strip's middle.
constexpr int kStripSkip = 2;

enum class Slope { None, Rising, Falling };

// Turns the profile into first differences and collapses each run of
// rises into its first entry and each run of falls into its last.
void CollapseSteps(std::int16_t* d, int n)
{
    for (int i = 0; i + 1 < n; ++i)
        d[i] = static_cast<std::int16_t>(d[i + 1] - d[i]);
    if (n > 0)
        d[n - 1] = 0;
    Slope state = Slope::None;
    int first = 0;
    for (int i = 0; i < n; ++i) {
        if (d[i] > 0) {
            if (state == Slope::Rising) {
                d[first] = static_cast<std::int16_t>(d[first] + d[i]);
                d[i] = 0;
            } else {
                state = Slope::Rising;
                first = i;
            }
        } else if (d[i] < 0) {
            if (state == Slope::Falling) {
                d[i] = static_cast<std::int16_t>(d[i] + d[i - 1]);
                d[i - 1] = 0;
            } else {
                state = Slope::Falling;
            }
        } else {
            state = Slope::None;
        }
    }
}

// The runs of `profile` over `threshold`: each starts at the first entry
// greater than it and ends at the first later entry less than it (equal
// entries continue), or at n - 1; `take` gets (start, end).
template <class Take> void ForEachRun(const std::int16_t* profile, int n, int threshold, Take take)
{
    int i = 0;
    while (i < n) {
        while (i < n && profile[i] <= threshold)
            ++i;
        if (i >= n)
            return;
        const int start = i;
        while (i < n && profile[i] >= threshold)
            ++i;
        if (i >= n) {
            take(start, n - 1);
            return;
        }
        take(start, i);
    }
}

} // namespace

void CCandidateScanner::ScanBand(const LRect& band, int window)
{
    const int w = band.right - band.left;
    if (w <= 0 || band.bottom <= band.top)
        return;
    std::int16_t* d = Reserve(m_ColumnProfile, w);
    m_Strips.clear();
    int mn = 0;
    int mx = 0;
    int mean = 0;
    for (int i = 0; i < w; ++i)
        d[i] = 0;
    ProjectRect(m_page, ToSRect(band), mn, mx, mean, d, PageColumnRuns(m_page));
    CollapseSteps(d, w);
    int b = 0;
    while (b < w) {
        if (d[b] < kStripRise) {
            ++b;
            continue;
        }
        int s = d[b];
        long best = LONG_MAX;
        int e = b;
        for (int i = b + 1; i < w && i - b < window; ++i) {
            s += d[i];
            if (d[i] < 0 && std::labs(s) < best) {
                best = std::labs(s);
                e = i;
            }
        }
        if (e - b > 1)
            m_Strips.push_back({band.left + b, band.left + e});
        b = (b + e) / 2 + kStripSkip;
    }
    if (m_Strips.empty())
        return;
    // Every strip's rows take the band's height.
    Reserve(m_StripRows, band.bottom - band.top);
    // The strips overlap by half: their rows are counted once up to every
    // strip edge, a strip's count being the difference at its two edges.
    // A strip off the page counts no black rows.
    const auto onPage = [this](const std::pair<int, int>& strip) {
        return strip.first >= 0 && strip.second <= m_page.Width();
    };
    m_StripEdges.clear();
    for (const auto& strip : m_Strips)
        if (onPage(strip)) {
            m_StripEdges.push_back(strip.first);
            m_StripEdges.push_back(strip.second);
        }
    if (m_StripEdges.empty())
        return;
    std::sort(m_StripEdges.begin(), m_StripEdges.end());
    m_StripEdges.erase(std::unique(m_StripEdges.begin(), m_StripEdges.end()), m_StripEdges.end());
    const std::size_t edges = m_StripEdges.size();
    m_StripUpTo.resize(edges * static_cast<std::size_t>(band.bottom - band.top));
    if (!ProjectRowsUpToEdges(m_page, band.top, band.bottom, m_StripEdges, m_StripUpTo, PageRowRuns(m_page)))
        return;
    const auto at = [this](int x) {
        return static_cast<std::size_t>(std::lower_bound(m_StripEdges.begin(), m_StripEdges.end(), x) -
                                        m_StripEdges.begin());
    };
    for (const auto& strip : m_Strips)
        if (onPage(strip))
            SplitStripRows({strip.first, band.top, strip.second, band.bottom}, at(strip.first), at(strip.second),
                           edges);
}

void CCandidateScanner::SplitStripRows(const LRect& strip, std::size_t leftEdge, std::size_t rightEdge,
                                       std::size_t edges)
{
    const int n = strip.bottom - strip.top;
    std::int16_t* rows = Reserve(m_StripRows, n);
    int mx = 0;
    for (int i = 0; i < n; ++i) {
        const int* upTo = m_StripUpTo.data() + static_cast<std::size_t>(i) * edges;
        rows[i] = static_cast<std::int16_t>(upTo[rightEdge] - upTo[leftEdge]);
        mx = std::max<int>(mx, rows[i]);
    }
    if (mx == 0)
        return;
    ForEachRun(rows, n, kRowRunThreshold, [&](int start, int end) {
        SplitColumns({strip.left, strip.top + start, strip.right, strip.top + end});
    });
}

void CCandidateScanner::SplitColumns(const LRect& rect)
{
    const int n = rect.right - rect.left;
    if (n <= 0 || rect.bottom <= rect.top)
        return;
    std::int16_t* columns = Reserve(m_ColumnRuns, n);
    int mn = 0;
    int mx = 0;
    int mean = 0;
    if (ProjectRect(m_page, ToSRect(rect), mn, mx, mean, columns, PageColumnRuns(m_page)) == 0 && mx == 0)
        return;
    ForEachRun(columns, n, mn + kColumnRunMargin, [&](int start, int end) {
        SplitRows({rect.left + start, rect.top, rect.left + end, rect.bottom});
    });
}

void CCandidateScanner::SplitRows(const LRect& rect)
{
    const int n = rect.bottom - rect.top;
    if (n <= 0 || rect.right <= rect.left)
        return;
    std::int16_t* rows = Reserve(m_RowRuns, n);
    int mn = 0;
    int mx = 0;
    int mean = 0;
    if (ProjectRectRows(m_page, ToSRect(rect), mn, mx, mean, rows, PageRowRuns(m_page)) == 0 && mx == 0)
        return;
    ForEachRun(rows, n, kRowRunThreshold, [&](int start, int end) {
        AddCandidate(ToSRect({rect.left, rect.top + start, rect.right, rect.top + end}), true);
    });
}
