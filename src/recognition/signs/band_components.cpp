#include "recognition/signs/band_components.h"

#include "recognition/pages/page/recognition_page.h"
#include "recognition/signs/column_operations.h"
#include "recognition/signs/ledger_test.h"
#include "recognition/signs/search_bands.h"
#include "recognition/signs/sorted_rects.h"

#include <algorithm>

namespace
{

// The band below is shrunk by H / 2 above and below, the band above by H / 4.
constexpr int kBelowShrinkDivisor = 2;
constexpr int kAboveShrinkDivisor = 4;
// A component at least this many staff heights wide is never a ledger note.
constexpr int kWideComponentHeights = 2;

struct InkLine {
    int top;
    int bottom; // exclusive
};

// Step 2: the first run of rows of the band (page y) that lies clear of the
// staff and is as tall as a line of text; false when there is none.
bool FindInkLine(const CRecognitionPage& page, const SRect& band, std::span<std::int16_t> counts,
                 const StaffRecord& staff, int h, InkLine& line)
{
    const ProjectionStats rows = ProjectRows(page, band, counts);
    const int u = page.RecUnit();
    StaffLineSample lines{band.left, {}};
    GetStaffLinesAt(lines, staff);
    const int s = (h + 2) >> 2;
    const auto count = [&](int i) { return int{counts[static_cast<std::size_t>(i)]}; };
    int i = 0;
    while (i < rows.count) {
        // Rows of at most a unit of ink are skipped; a run lasts while a row
        // holds more than half a unit.
        while (i < rows.count && count(i) <= u)
            ++i;
        if (i >= rows.count)
            return false;
        const int start = i;
        while (i < rows.count && count(i) > (u + 1) / 2)
            ++i;
        const int top = band.top + start;
        const int bottom = band.top + i;
        const int height = bottom - top;
        const bool clear = top > lines.y[kStaffLineCount - 1] + s || bottom < lines.y[0] - s;
        if (clear && height > s && height <= s + (h + 1) / 2) {
            line = InkLine{top, bottom};
            return true;
        }
        if (i == start)
            ++i;
    }
    return false;
}

// Step 3's test of a wide component: walking its rows (inflated by H / 2)
// up from the bottom, more than a unit of consecutive empty rows must come
// before the top row.
bool StandsClear(const CRecognitionPage& page, const SRect& component, int h,
                 std::span<std::int16_t> counts)
{
    SRect inflated = component;
    inflated.top = static_cast<std::int16_t>(std::max(component.top - h / 2, 0));
    inflated.bottom = static_cast<std::int16_t>(std::min(component.bottom + h / 2, page.Height()));
    const ProjectionStats rows = ProjectRows(page, inflated, counts);
    int empty = 0;
    for (int i = rows.count - 1; i > 0; --i) {
        empty = counts[static_cast<std::size_t>(i)] == 0 ? empty + 1 : 0;
        if (empty > page.RecUnit())
            return true;
    }
    return false;
}

} // namespace

int ScanBandComponents(const CRecognitionPage& page, int which, const MeasureBands& bands,
                       const StaffRowSet& rows, const SignWorkBuffers& lists)
{
    const StaffRecord& staff = *rows.m_pStaff;
    const int h = staff.Breaks[0].y[kStaffLineCount - 1] - staff.Breaks[0].y[0];
    const int u = page.RecUnit();
    SRect band = which == kBandAbove ? bands.m_Above : bands.m_Below;
    const int shrink = which == kBandAbove ? h / kAboveShrinkDivisor : h / kBelowShrinkDivisor;
    band.top = static_cast<std::int16_t>(band.top + shrink);
    band.bottom = static_cast<std::int16_t>(band.bottom - shrink);
    if (IsSRectEmpty(band))
        return 0;
    InkLine line{};
    if (!FindInkLine(page, band, lists.m_Projection, staff, h, line))
        return 0;
    const SRect rect{band.left, static_cast<std::int16_t>(std::max(line.top - u, 0)), band.right,
                     static_cast<std::int16_t>(std::min(line.bottom + u, page.Height()))};
    const ProjectionStats columns = ProjectColumns(page, rect, lists.m_Profile);
    // The column counts stay in list 5; the tests below use list 4.
    RectList candidates(lists.m_BelowColumns);
    const auto ink = [&](int x) {
        return lists.m_Profile[static_cast<std::size_t>(x)] >= (u + 1) / 2;
    };
    int x = 0;
    while (x < columns.count) {
        while (x < columns.count && !ink(x))
            ++x;
        if (x >= columns.count)
            break;
        const int start = x;
        int end = x; // exclusive end of the component's last run
        for (;;) {
            while (x < columns.count && ink(x))
                ++x;
            end = x;
            int next = x;
            while (next < columns.count && !ink(next))
                ++next;
            if (next >= columns.count || next - end >= h)
                break;
            x = next;
        }
        x = end;
        if (end - start <= h)
            continue;
        const SRect component{static_cast<std::int16_t>(rect.left + start), rect.top,
                              static_cast<std::int16_t>(rect.left + end), rect.bottom};
        if (!StandsClear(page, component, h, lists.m_Projection))
            continue;
        LedgerTable table{};
        if (end - start >= kWideComponentHeights * h ||
            IsLedgerNote(page, rows, component, lists.m_Projection, table) == 0)
            AddSortedRect(component, candidates);
    }
    return 0;
}
