/*
 * Gives the barline stages their access to a page's staff and barline records, and the window and
 * contrast measurements they make on it. Row writers pass through one 16-bit clamp, so oversized
 * coordinates saturate. RunWindow relies on the page's latest column scan, while QuartersStandOut
 * overwrites the caller's count buffer as it measures.
 */
#include "recognition/pages/barlines/barline_stage.h"

#include "recognition/pages/barlines/barline_columns.h"
#include "recognition/pages/page/recognition_page.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace
{

// Saturates rather than wraps: 40000 is stored as 32767, not -25536.
std::int16_t Clamp16(int value)
{
    return static_cast<std::int16_t>(std::clamp(value, -32768, 32767));
}

} // namespace

PageStaffTable* PageStaves(const CRecognitionPage& page)
{
    return page.StaffTable();
}

PageBarlines* PageBarlineBuffer(const CRecognitionPage& page)
{
    return page.BarlineBuffer();
}

PageBarlines* PageSpaceBarlineBuffer(const CRecognitionPage& page)
{
    return page.SpaceBarlineBuffer();
}

StaffBreakpoint StaffLinesAt(const StaffRecord& staff, int x)
{
    StaffBreakpoint lines{};
    lines.x = x;
    GetStaffLinesAt(lines, staff);
    return lines;
}

const StaffBreakpoint& LastBreakpoint(const StaffRecord& staff)
{
    // Clamping the count at both ends keeps the index inside Breaks.
    return staff.Breaks[std::clamp<int>(staff.BreakCount, 1, kMaxStaffBreaks) - 1];
}

void SetBarlineRect(BarlineRow& row, int left, int top, int right, int bottom)
{
    row.left = Clamp16(left);
    row.top = Clamp16(top);
    row.right = Clamp16(right);
    row.bottom = Clamp16(bottom);
}

int SetBarlineKind(BarlineRow& row, int kind)
{
    row.kind = Clamp16(kind);
    // The caller gets the kind as passed, before clamping.
    return kind;
}

void SetBarlineCount(BarlineBlock& block, int count)
{
    // Row 0 is the header, so barlines start at row 1.
    block.rows[0].left = Clamp16(count);
}

bool EndsAtStaffEnd(const CRecognitionPage& page, int right, const StaffRecord& staff)
{
    return std::abs(right - staff.XEnd) < 2 * page.RecUnit();
}

bool QuartersStandOut(const CRecognitionPage& page, int left, int right, int top, int bottom,
                      int reference, std::span<std::int16_t> counts)
{
    const int u = page.RecUnit();
    const int q = (bottom - top) / 4;
    int total = 0;
    for (const auto& [from, to] : {std::pair{bottom - q, bottom}, std::pair{top, top + q}}) {
        // With 80 rows and RecUnit 5, q is 20: reference 8 leaves 12 > 10 and skips measuring,
        // reference 10 does not.
        if (q - reference > 2 * u) {
            total += q;
            continue;
        }
        const WindowCounts quarter =
            MeasureColumns(page, BarWindow{left - u / 2, from, right + u / 2, to}, counts);
        const int contrast = quarter.max - quarter.min;
        if (contrast < u)
            return false;
        total += contrast;
    }
    return total >= u;
}

BarWindow RunWindow(const CRecognitionPage& page, int run, int reach, int top, int bottom)
{
    const ColumnRunTable& runs = page.ScannedRuns();
    const int x = runs.X(run);
    int left = x - reach;
    // Run 1 must skip this, since entry 0 holds the doubled run count, not a position.
    if (run > 1)
        left = std::max(left, runs.X(run - 1) + runs.Width(run - 1));
    int right = x + runs.Width(run) + reach;
    right = std::min(right, run < runs.Count() ? runs.X(run + 1) : page.Width());
    if (left >= right) {
        const int h = std::max(1, page.RecUnit() / 2);
        // The edges swap sides: left and right both 40 with h = 3 give 37 to 43, never an empty
        // window.
        const int squeezedLeft = right - h;
        right = left + h;
        left = squeezedLeft;
    }
    return BarWindow{left, top, right, bottom};
}
