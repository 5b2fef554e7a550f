// The search for chord diagrams above a system's first staff: the tall
// stroke columns of the area above it, split into single strokes, each
// measured from its vertical stroke and widened to its ink; then the
// grouping into grids, whose diagrams become regions of the localizer.

#include "recognition/signs/chord_diagrams.h"

#include "recognition/localizers/loc_interface.h"
#include "recognition/pages/barlines/stroke_tracing.h"
#include "recognition/pages/page/recognition_page.h"
#include "recognition/signs/column_operations.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace
{

constexpr int kTopLine = 0;
constexpr int kBottomLine = kStaffLineCount - 1;
// The search area reaches at least this many staff heights above the staff.
constexpr int kSearchHeights = 2;
// A stroke column is at least 2 1/4 line spacings of ink tall.
constexpr int kStrokeSpacings = 2;
constexpr int kStrokeQuarterShift = 2;
// A projection step above a sixth of the spacing separates two strokes.
constexpr int kSplitStepDivisor = 6;
// A split piece keeps at least a twelfth of the spacing (or a unit).
constexpr int kSplitPieceDivisor = 12;
// The window measured around a stroke: 4 units either side, half a unit
// above and below it.
constexpr int kStrokeWindowUnits = 4;
// A neighbouring column joins the stroke while its count is within a
// sixteenth of the stroke's largest (rounded).
constexpr int kWidenShift = 4;
constexpr int kWidenRound = 8;

struct Column {
    int x = 0;
    int width = 0;
};

// The lowest y of a line of `staff` at its first and last breakpoints.
int LowestBottomLine(const StaffRecord& staff)
{
    const int last = std::clamp(staff.BreakCount - 1, 0, kMaxStaffBreaks - 1);
    return std::max(staff.Breaks[0].y[kBottomLine], staff.Breaks[last].y[kBottomLine]);
}

// Step 5: the stroke of one column measured and the column widened to the
// ink around it.
void MeasureStroke(const CRecognitionPage& page, std::int16_t* item, const SRect& search,
                   std::span<std::int16_t> profile)
{
    const int u = page.RecUnit();
    SRect column{};
    SetSRect(column, item[0], search.top, item[0] + item[1], search.bottom);
    RunPoint top{}, bottom{};
    if (ScanVerticalSegments(page, column, u, top, bottom) == 0) {
        item[1] = item[2] = item[3] = 0;
        return;
    }
    item[2] = top.y;
    item[3] = static_cast<std::int16_t>(bottom.y - top.y);
    SRect window{};
    SetSRect(window, std::max(0, item[0] - kStrokeWindowUnits * u), std::max(0, top.y - u / 2),
             std::min(page.Width(), item[0] + item[1] + kStrokeWindowUnits * u),
             std::min(page.Height(), bottom.y + u / 2));
    const ProjectionStats stats = ProjectColumns(page, window, profile);
    if (stats.count == 0)
        return;
    int largest = 0;
    for (int x = item[0]; x < item[0] + item[1]; ++x)
        largest = std::max<int>(largest, profile[static_cast<std::size_t>(x - window.left)]);
    const int floor = largest - (largest + kWidenRound) / (1 << kWidenShift);
    int left = item[0];
    int right = item[0] + item[1];
    while (left > window.left && profile[static_cast<std::size_t>(left - 1 - window.left)] >= floor)
        --left;
    while (right < window.right && profile[static_cast<std::size_t>(right - window.left)] >= floor)
        ++right;
    item[0] = static_cast<std::int16_t>(left);
    item[1] = static_cast<std::int16_t>(right - left);
}

} // namespace

void SplitStrokeColumns(RectList& columns, std::span<const std::int16_t> counts, int x0, int spacing, int unit)
{
    const int step = spacing / kSplitStepDivisor;
    const int least = std::max(spacing / kSplitPieceDivisor, unit);
    std::vector<Column> pieces;
    for (int i = columns.BatchStart(); i + kRectListItem <= columns.SafeEnd(); i += kRectListItem) {
        const std::int16_t* item = columns.At(i);
        int start = item[0];
        const int end = item[0] + item[1];
        for (int x = start + 1; x < end; ++x) {
            const auto at = static_cast<std::size_t>(x - x0);
            if (at >= counts.size())
                break;
            const bool jump = std::abs(counts[at] - counts[at - 1]) > step;
            if (jump && x - start >= least && end - x >= least) {
                pieces.push_back({start, x - start});
                start = x;
            }
        }
        pieces.push_back({start, end - start});
    }
    columns.SetEnd(columns.BatchStart());
    for (const Column& piece : pieces)
        columns.Append(piece.x, piece.width, 0, 0);
}

int ScanChordDiagrams(ChordDiagramScan& scan, const MeasureBands& bands)
{
    const CRecognitionPage& page = scan.m_Page;
    const StaffRecord& staff = *scan.m_Rows.m_pStaff;
    const int a = staff.LineSpacing;
    const int u = page.RecUnit();
    const int h = staff.Breaks[0].y[kBottomLine] - staff.Breaks[0].y[kTopLine];
    StaffLineSample left{staff.XStart, {}};
    StaffLineSample right{staff.XEnd, {}};
    GetStaffLinesAt(left, staff);
    GetStaffLinesAt(right, staff);

    // Step 1: the area above the staff, below the staff above.
    SRect search{};
    const int bottom = (left.y[kTopLine] + right.y[kTopLine]) / 2 - u;
    int top = std::min<int>(bands.m_Above.top, bottom - kSearchHeights * h);
    if (scan.m_Rows.m_pPrevious != nullptr)
        top = std::max(top, LowestBottomLine(*scan.m_Rows.m_pPrevious));
    top = std::max(top, 0);
    SetSRect(search, staff.XStart, top, std::min(page.Width(), staff.XEnd + a), bottom);
    RectList strokes(scan.m_Lists.m_Strokes);
    strokes.SetBatchStart(strokes.End());
    if (search.right <= search.left || search.bottom <= search.top || a <= 0)
        return 1;

    // Steps 2 and 3: the tall columns, split into single strokes.
    const std::span<std::int16_t> counts = scan.m_Lists.m_Projection;
    const ProjectionStats stats = ProjectColumns(page, search, counts);
    if (stats.count == 0)
        return 1;
    AppendProjectionRuns(strokes, counts, stats.count, search.left, (a >> kStrokeQuarterShift) + kStrokeSpacings * a);
    SplitStrokeColumns(strokes, counts, search.left, a, u);

    // Steps 4 and 5: the strokes measured above the staff's top line.
    search.bottom = static_cast<std::int16_t>(
        std::min<int>(search.bottom, std::min(left.y[kTopLine], right.y[kTopLine]) - u));
    for (int i = strokes.BatchStart(); i + kRectListItem <= strokes.SafeEnd(); i += kRectListItem)
        MeasureStroke(page, strokes.At(i), search, scan.m_Lists.m_Profile);

    // Step 6.
    GroupStringLines(scan, search, a);
    const RectList diagrams(scan.m_Lists.m_ChordDiagrams);
    for (int i = diagrams.SafeEnd() - kRectListItem; i >= kChordDiagramRects; i -= kRectListItem) {
        const SRect rect = diagrams.RectAt(i);
        LocAddRegionB(scan.m_Localizer, -1, &rect);
    }
    return 1;
}
