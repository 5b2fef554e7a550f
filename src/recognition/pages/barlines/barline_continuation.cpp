#include "recognition/pages/barlines/barline_continuation.h"

#include "recognition/pages/barlines/barline_stage.h"
#include "recognition/pages/runs/barline_windows.h"
#include "recognition/pages/page/recognition_page.h"

#include <cstdlib>
#include <initializer_list>
#include <utility>

namespace
{

// Whether the line runs on from the staff: in each window in turn (rows
// `from` to the ends given, over the line's columns widened by RecUnit) its
// largest column count exceeds half the window's height.
bool RunsOn(const CRecognitionPage& page, int left, int right,
            std::initializer_list<std::pair<int, int>> windows, std::span<std::int16_t> counts)
{
    const int u = page.RecUnit();
    for (const auto& [top, bottom] : windows) {
        const WindowCounts w =
            MeasureColumns(page, BarWindow{left - u, top, right + u, bottom}, counts);
        if (w.max <= w.Height() / 2)
            return false;
    }
    return true;
}

// Whether the largest column count of the window reaches its height less
// a sixteenth: a line straight through it.
bool StraightThrough(const CRecognitionPage& page, const BarWindow& window,
                     std::span<std::int16_t> counts)
{
    const WindowCounts w = MeasureColumns(page, window, counts);
    return w.max >= w.Height() - w.Height() / 16;
}

// Whether the largest column count of the window reaches its height less
// an eighth and a quarter: a line over most of the staff and the space.
bool MostlyThrough(const CRecognitionPage& page, const BarWindow& window,
                   std::span<std::int16_t> counts)
{
    const WindowCounts w = MeasureColumns(page, window, counts);
    const int h = w.Height();
    return w.max >= h - (h + 4) / 8 - (h + 2) / 4;
}

// At low resolution: consistent when a band beside the staff has a white
// row, or when the window beyond it holds at most a quarter of its height.
int LowResolutionTest(const CRecognitionPage& page, const BarWindow& band, const BarWindow& beyond,
                      std::span<std::int16_t> counts)
{
    if (HasEmptyRow(page, band, counts))
        return 1;
    const WindowCounts w = MeasureColumns(page, beyond, counts);
    return w.max <= w.Height() / 4 ? 1 : 0;
}

} // namespace

int TestLineAboveSpace(const CRecognitionPage& page, const BarlineRow& row,
                       std::span<std::int16_t> counts)
{
    const PageStaffTable* table = PageStaves(page);
    const StaffRecord* staff = table != nullptr ? table->CurrentRecord : nullptr;
    if (staff == nullptr)
        return 0;
    const int u = page.RecUnit();
    const int ls = staff->LineSpacing;
    const int l = row.left;
    const int t = row.top;
    const int r = row.right;
    const int b = row.bottom;
    if (!IsHighResolution(page))
        return LowResolutionTest(page, BarWindow{l - ls, t - 2 * u, r + ls, t},
                                 BarWindow{l - u, t - u - 2 * ls, r + u, t - u}, counts);
    // F: a line straight from RecUnit above the staff to 4 spacings below it.
    const BarWindow straight{l - u, t - u, r + u, b + 4 * ls};
    const bool runsOn =
        RunsOn(page, l, r, {{t - ls, t}, {t - u - 2 * ls, t - u}, {t - u - 4 * ls, t - u}}, counts);
    if (runsOn && !HasEmptyRow(page, BarWindow{l - ls, t - 2 * u, r + ls, t + 2 * u}, counts))
        return StraightThrough(page, straight, counts) ? 1 : 0;
    if ((staff->BarFlags & kBarFlagTwoBelow) == 0)
        return 1;
    if (MostlyThrough(page, BarWindow{l - u, t + ls, r + u, b + 3 * ls}, counts))
        return 1;
    // The two halves of the line's neighbourhood must be alike.
    const int middle = (l + r) / 2;
    const int leftMin =
        SmallestColumnCount(page, BarWindow{l - 2 * u, t - ls / 2, middle, b + ls / 2}, counts);
    const int rightMin =
        SmallestColumnCount(page, BarWindow{middle, t - ls / 2, r + 2 * u, b + ls / 2}, counts);
    if (std::abs(leftMin - rightMin) > 4 * u)
        return 0;
    return StraightThrough(page, straight, counts) ? 1 : 0;
}

int TestLineBelowSpace(const CRecognitionPage& page, const BarlineRow& row,
                       std::span<std::int16_t> counts)
{
    const PageStaffTable* table = PageStaves(page);
    const StaffRecord* staff = table != nullptr ? table->CurrentRecord : nullptr;
    if (staff == nullptr)
        return 0;
    const int u = page.RecUnit();
    const int ls = staff->LineSpacing;
    const int l = row.left;
    const int t = row.top;
    const int r = row.right;
    const int b = row.bottom;
    if (!IsHighResolution(page))
        return LowResolutionTest(page, BarWindow{l - ls, b + u, r + ls, b + 2 * u},
                                 BarWindow{l - u, b + u, r + u, b + u + 2 * ls}, counts);
    // F': a line straight from 4 spacings above the staff to RecUnit below it.
    const BarWindow straight{l - u, t - 4 * ls, r + u, b + u};
    const bool runsOn =
        RunsOn(page, l, r, {{b, b + ls}, {b + u, b + u + 2 * ls}, {b + u, b + u + 4 * ls}}, counts);
    if ((staff->BarFlags & kBarFlagTwoAbove) == 0)
        return runsOn ? (StraightThrough(page, straight, counts) ? 1 : 0) : 1;
    if (!runsOn && MostlyThrough(page, BarWindow{l - 2 * u, t - 3 * ls, r + u, b - ls}, counts))
        return 1;
    return StraightThrough(page, straight, counts) ? 1 : 0;
}
