/*
 * Counts black between sorted row edges for a range of page columns, then builds a rectangle's
 * column profile by adding those counts. Read must come first, as Project answers only for columns
 * inside the range read and for rows that are edges. ProjectTrialColumns tries the stored counts
 * and otherwise projects the rectangle from the page's runs.
 */
#include "recognition/symbols/trial_column_counts.h"

#include "recognition/pages/page/recognition_page.h"
#include "recognition/pages/runs/projections.h"
#include "recognition/pages/runs/run_lookup.h"
#include "recognition/symbols/head_shape.h"

#include <algorithm>

void CTrialColumnCounts::Read(const CRecognitionPage& page, int left, int right, std::vector<int> edges)
{
    // This empty range stays if the checks below return early, and Project then refuses every
    // rectangle.
    m_nLeft = m_nRight = 0;
    m_Counts.clear();
    std::sort(edges.begin(), edges.end());
    // EdgeIndex's binary search needs the sorted order; dropping repeats leaves no span of zero
    // height.
    edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
    m_Edges = std::move(edges);
    const std::int16_t* record = ColumnRecord(page, left, PageColumnRuns(page));
    if (record == nullptr || left >= right || right > page.Width() || m_Edges.size() < 2 || m_Edges.front() < 0 ||
        m_Edges.back() > page.Height())
        return;
    const std::size_t spans = m_Edges.size() - 1;
    m_Counts.resize(static_cast<std::size_t>(right - left) * spans);
    for (int x = left; x < right; ++x) {
        const std::span<int> column(m_Counts.data() + static_cast<std::size_t>(x - left) * spans, spans);
        CountBlackInSpans(m_Edges, column, record);
        record = NextRunRecord(record);
    }
    m_nLeft = left;
    m_nRight = right;
}

int CTrialColumnCounts::EdgeIndex(int row) const
{
    const auto at = std::lower_bound(m_Edges.begin(), m_Edges.end(), row);
    // A row between two edges gives -1, because a span's count cannot be split.
    return at != m_Edges.end() && *at == row ? static_cast<int>(at - m_Edges.begin()) : -1;
}

bool CTrialColumnCounts::Project(const LRect& rect, std::int16_t* counts) const
{
    if (rect.IsEmpty() || rect.left < m_nLeft || rect.right > m_nRight)
        return false;
    const int top = EdgeIndex(rect.top);
    const int bottom = EdgeIndex(rect.bottom);
    if (top < 0 || bottom < 0)
        return false;
    const std::size_t spans = m_Edges.size() - 1;
    for (int x = rect.left; x < rect.right; ++x) {
        const int* column = m_Counts.data() + static_cast<std::size_t>(x - m_nLeft) * spans;
        int count = 0;
        // With edges 10, 20, 35, 50, a rectangle from row 20 to 50 adds spans 1 and 2.
        for (int s = top; s < bottom; ++s)
            count += column[s];
        counts[x - rect.left] = static_cast<std::int16_t>(count);
    }
    return true;
}

void ProjectTrialColumns(const CRecognitionPage& page, const LRect& rect, std::int16_t* counts,
                         const CTrialColumnCounts* columns)
{
    if (columns != nullptr && columns->Project(rect, counts))
        return;
    int min = 0;
    int max = 0;
    int mean = 0;
    ProjectRect(page, HeadSRect(rect), min, max, mean, counts, PageColumnRuns(page));
}
