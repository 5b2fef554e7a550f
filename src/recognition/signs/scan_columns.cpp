// ScanColumns: the merged columns of a measure cut into candidate boxes.

#include "recognition/pages/page/recognition_page.h"
#include "recognition/signs/column_operations.h"
#include "recognition/signs/measure_columns.h"
#include "recognition/signs/search_bands.h"

#include <algorithm>
#include <array>

namespace
{

// The most columns a merged batch holds (a 1,004-value list holds 250).
constexpr int kMaxColumns = 256;
// A column's threshold is at least this share of the way from the mean to
// the largest count: (largest - mean) / 4.
constexpr int kPeakShareDivisor = 4;

struct Column {
    int left;
    int right; // exclusive
};

// A run of ink rows: one empty row followed by ink does not end it.
struct RowRun {
    int start;
    int end; // exclusive
};

// The top of the column's rectangle below every list-6 rectangle it meets,
// its bottom above every list-7 rectangle it meets.
SRect ColumnRect(const Column& column, const SRect& span, const RectList& diagrams,
                 const RectList& excluded)
{
    SRect rect{static_cast<std::int16_t>(column.left), span.top,
               static_cast<std::int16_t>(column.right), span.bottom};
    const SRect probe = rect;
    SRect met;
    if (diagrams.Valid())
        for (int at = kChordDiagramRects; at + kRectListItem <= diagrams.SafeEnd();
             at += kRectListItem)
            if (IntersectSRect(met, diagrams.RectAt(at), probe))
                rect.top = std::max(rect.top, diagrams.RectAt(at).bottom);
    if (excluded.Valid())
        for (int at = kRectListHeader; at + kRectListItem <= excluded.SafeEnd();
             at += kRectListItem)
            if (IntersectSRect(met, excluded.RectAt(at), probe))
                rect.bottom = std::min(rect.bottom, excluded.RectAt(at).top);
    return rect;
}

// Whether the stretch where two columns overlap holds a column at the
// threshold. The merged columns carry a margin of half a unit either side
// of their ink, so two strokes less than a unit apart (a natural's stroke
// beside the next natural) overlap on white columns only: they are two
// symbols, not one reaching into the other.
bool InkWhereTheyMeet(const Column& previous, const Column& next,
                      std::span<const std::int16_t> counts, int width, int threshold, int x0)
{
    const int from = std::clamp(std::max(previous.left, next.left) - x0, 0, width);
    const int to = std::clamp(std::min(previous.right, next.right) - x0, 0, width);
    for (int i = from; i < to; ++i)
        if (counts[static_cast<std::size_t>(i)] >= threshold)
            return true;
    return false;
}

// Widens each column while the projection stays at or above the threshold
// and joins a column that begins inside the previous one, or reaches into
// it with ink, to the previous one. Returns the columns kept.
int WidenColumns(std::span<Column> columns, int n, std::span<const std::int16_t> counts, int width,
                 int threshold, int x0, int spacing)
{
    const auto at = [&](int i) { return int{counts[static_cast<std::size_t>(i)]}; };
    int kept = 0;
    for (int i = 0; i < n; ++i) {
        int l = std::clamp(columns[static_cast<std::size_t>(i)].left - x0, 0, width);
        int r = std::clamp(columns[static_cast<std::size_t>(i)].right - x0, 0, width);
        while (l > 0 && at(l - 1) >= threshold)
            --l;
        while (r < width && at(r) >= threshold)
            ++r;
        const Column widened{x0 + l, x0 + r};
        if (kept > 0) {
            Column& previous = columns[static_cast<std::size_t>(kept - 1)];
            if (widened.left < previous.right && widened.right > previous.left &&
                InkWhereTheyMeet(previous, widened, counts, width, threshold, x0)) {
                previous.left = std::min(previous.left, widened.left);
                previous.right = std::max(previous.right, widened.left + spacing);
                continue;
            }
        }
        columns[static_cast<std::size_t>(kept++)] = widened;
    }
    return kept;
}

} // namespace

int ScanColumns(const CRecognitionPage& page, const StaffRowSet& rows, const SignWorkBuffers& lists,
                const MeasureBands& bands)
{
    const StaffRecord& staff = *rows.m_pStaff;
    const int spacing = staff.LineSpacing;
    RectList merged(lists.m_Strokes);
    const RectList diagrams(lists.m_ChordDiagrams);
    const RectList excluded(lists.m_Excluded);
    SRect span;
    if (!UnionSRect(span, bands.m_Above, bands.m_Below))
        span = bands.m_Above;
    const ProjectionStats stats = ProjectColumns(page, span, lists.m_Projection);
    if (diagrams.Valid())
        SubtractListRects(page, diagrams, kChordDiagramRects, span, ExclusionReach::FromBandTop,
                          spacing, lists.m_Projection, lists.m_Profile);
    if (excluded.Valid())
        SubtractListRects(page, excluded, kRectListHeader, span, ExclusionReach::ToBandBottom,
                          spacing, lists.m_Projection, lists.m_Profile);
    const int threshold = std::max(staff.strokeBase + spacing,
                                   stats.mean + (stats.max - stats.mean) / kPeakShareDivisor);

    std::array<Column, kMaxColumns> columns{};
    const int batch = std::clamp(merged.BatchStart(), kRectListHeader, merged.SafeEnd());
    int n = 0;
    for (int at = batch; at + kRectListItem <= merged.SafeEnd() && n < kMaxColumns;
         at += kRectListItem) {
        const std::int16_t* item = merged.At(at);
        columns[static_cast<std::size_t>(n++)] = Column{item[0], item[0] + item[1]};
    }
    n = WidenColumns(columns, n, lists.m_Projection, stats.count, threshold, span.left, spacing);

    // Each run of ink rows longer than this is a box: half a spacing,
    // rounded up.
    const int minRun = spacing - spacing / 2;
    merged.SetEnd(batch);
    for (int c = 0; c < n; ++c) {
        const SRect rect =
            ColumnRect(columns[static_cast<std::size_t>(c)], span, diagrams, excluded);
        const ProjectionStats rowStats = ProjectRows(page, rect, lists.m_Profile);
        const auto ink = [&](int i) { return lists.m_Profile[static_cast<std::size_t>(i)] > 0; };
        int i = 0;
        while (i < rowStats.count) {
            if (!ink(i)) {
                ++i;
                continue;
            }
            RowRun run{i, i};
            while (i < rowStats.count && (ink(i) || (i + 1 < rowStats.count && ink(i + 1))))
                ++i;
            run.end = i;
            if (run.end - run.start > minRun)
                merged.Append(rect.left, rect.right - rect.left, run.end - run.start,
                              rect.top + (run.start + run.end) / 2);
        }
    }
    return 1;
}
