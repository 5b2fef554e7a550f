#include "recognition/pages/page/staff_table.h"

#include "recognition/pages/page/recognition_page.h"

#include <algorithm>

int GetStaffLinesAt(StaffBreakpoint& lines, const StaffRecord& staff)
{
    const int count = std::clamp<int>(staff.BreakCount, 1, kMaxStaffBreaks);
    const int x = lines.x;
    if (x <= staff.XStart || count < 2) {
        lines = staff.Breaks[0];
        return 0;
    }
    if (x >= staff.XEnd) {
        lines = staff.Breaks[count - 1];
        return 0;
    }
    int i = 0;
    while (i < count - 2 && x > staff.Breaks[i + 1].x)
        ++i;
    const StaffBreakpoint& a = staff.Breaks[i];
    const StaffBreakpoint& b = staff.Breaks[i + 1];
    // The left end lies at the first breakpoint, so x lies right of a.x; a
    // record whose XStart was moved off its first breakpoint could still
    // give a zero span, which then keeps a's lines.
    const std::int64_t span = b.x - a.x;
    for (int k = 0; k < kStaffLineCount; ++k) {
        const std::int64_t rise = static_cast<std::int64_t>(b.y[k] - a.y[k]) * (x - a.x);
        lines.y[k] = a.y[k] + static_cast<std::int32_t>(span > 0 ? rise / span : 0);
    }
    return 1;
}

int GetCurStaffLinesAt(const CRecognitionPage& page, StaffBreakpoint& lines)
{
    const PageStaffTable* table = page.StaffTable();
    if (table == nullptr || table->Current < 0 || table->Current >= kMaxPageStaves)
        return 0;
    return GetStaffLinesAt(lines, table->Staves[table->Current]);
}

void SetCurrentStaff(PageStaffTable& table, int index)
{
    table.Current = index;
    table.CurrentRecord = index >= 0 && index < kMaxPageStaves ? &table.Staves[index] : nullptr;
}
