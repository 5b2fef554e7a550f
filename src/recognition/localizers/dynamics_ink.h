#pragma once
// Ink reads the dynamics and pedal tests share: pixels, black counts and
// empty rows and columns of a rectangle (right and bottom exclusive), read
// from the page's runs, and the staff a mark belongs to.

#include "platform/rect.h"
#include "recognition/pages/page/recognition_page.h"
#include "recognition/pages/page/staff_table.h"
#include "recognition/symbols/run_reads.h"

#include <vector>

namespace dynamics_ink
{

inline bool Black(const CRecognitionPage& page, int x, int y)
{
    if (x < 0 || y < 0 || x >= page.Width() || y >= page.Height())
        return false;
    return ColumnRunAt(page, x, y).black;
}

// Black pixels of column x in rows [top, bottom).
inline int ColumnCount(const CRecognitionPage& page, int x, int top, int bottom)
{
    if (x < 0 || x >= page.Width())
        return 0;
    int count = 0;
    const ColumnRuns runs(page, x);
    for (int y = std::max(top, 0); y < std::min(bottom, page.Height());) {
        const PageRun run = runs.At(y);
        if (run.end <= y)
            break;
        if (run.black)
            count += std::min(run.end, bottom) - y;
        y = run.end;
    }
    return count;
}

// Black pixels of row y in columns [left, right).
inline int RowCount(const CRecognitionPage& page, int y, int left, int right)
{
    if (y < 0 || y >= page.Height())
        return 0;
    int count = 0;
    for (int x = std::max(left, 0); x < std::min(right, page.Width());) {
        const PageRun run = RowRunAt(page, x, y);
        if (run.end <= x)
            break;
        if (run.black)
            count += std::min(run.end, right) - x;
        x = run.end;
    }
    return count;
}

inline bool ColumnEmpty(const CRecognitionPage& page, int x, int top, int bottom)
{
    if (x < 0 || x >= page.Width())
        return true;
    const PageRun run = ColumnRunAt(page, x, std::max(top, 0));
    return !run.black && run.end >= std::min(bottom, page.Height());
}

inline bool RowEmpty(const CRecognitionPage& page, int y, int left, int right)
{
    if (y < 0 || y >= page.Height())
        return true;
    const PageRun run = RowRunAt(page, std::max(left, 0), y);
    return !run.black && run.end >= std::min(right, page.Width());
}

inline std::vector<int> Columns(const CRecognitionPage& page, const LRect& r)
{
    std::vector<int> counts;
    for (int x = r.left; x < r.right; ++x)
        counts.push_back(ColumnCount(page, x, r.top, r.bottom));
    return counts;
}

inline std::vector<int> Rows(const CRecognitionPage& page, const LRect& r)
{
    std::vector<int> counts;
    for (int y = r.top; y < r.bottom; ++y)
        counts.push_back(RowCount(page, y, r.left, r.right));
    return counts;
}

// The staff record of stave `staff`; null when the page has none such.
inline const StaffRecord* StaffOf(const CRecognitionPage& page, int staff)
{
    const PageStaffTable* table = page.StaffTable();
    if (table == nullptr || staff < 0 || staff >= table->Count)
        return nullptr;
    return &table->Staves[staff];
}

inline StaffBreakpoint LinesAt(const StaffRecord& staff, int x)
{
    StaffBreakpoint lines{};
    lines.x = x;
    GetStaffLinesAt(lines, staff);
    return lines;
}

} // namespace dynamics_ink
