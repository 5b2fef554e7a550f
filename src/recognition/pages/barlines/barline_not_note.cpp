#include "recognition/pages/barlines/barline_not_note.h"

#include "recognition/pages/barlines/barline_stage.h"
#include "recognition/pages/runs/barline_windows.h"
#include "recognition/pages/page/recognition_page.h"

#include <algorithm>
#include <cstdlib>

namespace
{

// How far the two upper side strips of CompareSideColumns may differ, in
// RecUnit, before the line is no barline; from 2 on its height must be
// four spacings.
constexpr int kUpperSidesApart = 3;
constexpr int kUpperSidesUneven = 2;

} // namespace

int CompareSideColumns(const CRecognitionPage& page, const StaffRecord& staff,
                       const BarlineRow& row, int ls, std::span<std::int16_t> counts)
{
    const int u = page.RecUnit();
    const int base = staff.strokeBase;
    const int l = row.left;
    const int t = row.top;
    const int r = row.right;
    const int b = row.bottom;
    const int mid = (t + b) / 2;
    // 1. Strips 2 RecUnit wide within the staff, dark in every column.
    const SideStrips sides = MeasureSideStrips(page, l, r, 2 * u, t + u, b - u, counts);
    const int darker = std::max(sides.leftMin, sides.rightMin);
    const int d = std::abs(sides.leftMin - sides.rightMin);
    if (darker > base) {
        if (darker < base + (base + 1) / 2)
            return kSidesGrey;
        if (d < u)
            return kSidesDark;
    }
    // 2. Sides that differ: at the staff's end the line's own darkness
    // decides; elsewhere a large difference with a dark side is a stem.
    if (d >= u) {
        if (EndsAtStaffEnd(page, r, staff)) {
            const int darkest =
                LargestColumnCount(page, BarWindow{l - u / 2, t, r + u / 2, b}, counts);
            return darkest > base + base / 2 + ls ? 1 : 0;
        }
        if (d > u / 2 + u && darker > base - d / 4 - u)
            return 0;
    }
    // 3. The upper half: strips RecUnit wide may differ by 3 RecUnit, and
    // beyond 2 only for a line four spacings high.
    const SideStrips upper = MeasureSideStrips(page, l, r, u, t, mid, counts);
    const int upperLine = LargestColumnCount(page, BarWindow{l, t, r, mid}, counts);
    const int upperApart = std::abs(upper.leftMin - upper.rightMin);
    if (upperApart > kUpperSidesApart * u)
        return 0;
    if (upperApart > kUpperSidesUneven * u) {
        const int height =
            LargestColumnCount(page, BarWindow{l - u / 2, t - 2 * u, r + u / 2, b + 2 * u}, counts);
        if (std::abs(height - 4 * ls) > u)
            return 0;
    }
    // 4. The line stands out of the upper strips by 2 RecUnit, and of the
    // lower strips, which agree, by half the lines' crossing.
    if (upperLine - std::max(upper.leftMin, upper.rightMin) < 2 * u)
        return 0;
    const SideStrips lower = MeasureSideStrips(page, l, r, u, mid, b, counts);
    const int lowerLine = LargestColumnCount(page, BarWindow{l, mid, r, b}, counts);
    return std::abs(lower.leftMin - lower.rightMin) <= base / 2 &&
                   lowerLine - std::max(lower.leftMin, lower.rightMin) > base / 2
               ? 1
               : 0;
}

int TestBarlineNotNote(const CRecognitionPage& page, const StaffRecord& staff,
                       const BarlineRow& row, std::span<std::int16_t> counts)
{
    const int u = page.RecUnit();
    const int ls = staff.LineSpacing;
    const int base = staff.strokeBase;
    const int l = row.left;
    const int t = row.top;
    const int r = row.right;
    const int b = row.bottom;
    const int mid = (t + b) / 2;
    // 1. The bands 8 RecUnit above and below the staff each have a white
    // row (no beam or note heads there).
    const int bandRight = r + std::max(2, u / 2);
    if (!HasEmptyRow(page, BarWindow{l - u, t - kBarlineBandUnits * u, bandRight, t + u}, counts) ||
        !HasEmptyRow(page, BarWindow{l - u, b - u, bandRight, b + kBarlineBandUnits * u}, counts))
        return kSidesDark;
    if (!IsHighResolution(page))
        return 1;
    // 2. The line stops at the staff: more than RecUnit of the strips of
    // RecUnit + a spacing above and below stays white over its columns.
    const WindowCounts above = MeasureColumns(page, BarWindow{l, t - u - ls, r, t}, counts);
    if (above.Height() - above.max <= u)
        return 0;
    const WindowCounts below = MeasureColumns(page, BarWindow{l, b, r, b + u + ls}, counts);
    const int whiteBelow = below.Height() - below.max;
    if (whiteBelow <= u)
        return 0;
    // 3. The sides.
    const int sides = CompareSideColumns(page, staff, row, ls, counts);
    if (sides == 0 || sides == kSidesDark)
        return 0;
    // 4. Where the two sides of a half differ, the band at that outer line
    // must have a white row.
    const SideStrips upper = MeasureSideStrips(page, l, r, u, t - ls, mid + ls / 2, counts);
    if (std::abs(upper.leftMin - upper.rightMin) > base + base / 2 &&
        !HasEmptyRow(page, BarWindow{l - u, t - ls / 2, r + u, t + u}, counts))
        return 0;
    const SideStrips lower = MeasureSideStrips(page, l, r, u, mid + ls / 2, b + ls, counts);
    if (std::abs(lower.leftMin - lower.rightMin) > u &&
        !HasEmptyRow(page, BarWindow{l - u, b, r + u, b + ls}, counts))
        return 0;
    // 5. The quarters.
    return QuartersStandOut(page, l, r, t, b, whiteBelow, counts) ? sides : 0;
}
