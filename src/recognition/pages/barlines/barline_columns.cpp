/*
 * Prepares the barline search around a staff: it bounds the area to project, then turns the column
 * counts of that area into candidate runs. The counts must come from the same rectangle that is
 * passed with them, because a run's x is counted from its left edge.
 */
#include "recognition/pages/barlines/barline_columns.h"

#include "recognition/pages/page/recognition_page.h"

#include <algorithm>

namespace
{

// Line spacings the staff rectangle reaches left and right of the staff.
constexpr int kStaffRectLeftSpacings = 4;
constexpr int kStaffRectRightSpacings = 2;

} // namespace

SRect ClipRectToPage(const CRecognitionPage& page, const SRect& rect)
{
    return SRect{std::max<std::int16_t>(rect.left, 0), std::max<std::int16_t>(rect.top, 0),
                 static_cast<std::int16_t>(std::min<int>(rect.right, page.Width())),
                 static_cast<std::int16_t>(std::min<int>(rect.bottom, page.Height()))};
}

SRect StaffRectangle(const CRecognitionPage& page, const StaffRecord& staff)
{
    const int ls = staff.LineSpacing;
    const StaffBreakpoint& first = staff.Breaks[0];
    // The clamp keeps the index inside Breaks; a count of 0 makes the last breakpoint the first.
    const StaffBreakpoint& last = staff.Breaks[std::clamp<int>(staff.BreakCount, 1, kMaxStaffBreaks) - 1];
    const int left = first.x - kStaffRectLeftSpacings * ls;
    const int right = staff.XEnd + kStaffRectRightSpacings * ls;
    const int top = std::min(first.y[0], last.y[0]) - page.RecUnit();
    const int bottom = std::max(first.y[4], last.y[4]) + page.RecUnit();
    // Edges are computed as int and saturated, because a plain cast would wrap 32800 to -32736.
    const auto clamp16 = [](int v) { return static_cast<std::int16_t>(std::clamp(v, -32768, 32767)); };
    return ClipRectToPage(page,
                          SRect{clamp16(left), clamp16(top), clamp16(right), clamp16(bottom)});
}

int FindColumnRuns(int threshold, const SRect& rect, const std::int16_t* counts,
                   ColumnRunTable& table)
{
    const int columns = rect.right - rect.left;
    int runs = 0;
    // Stops at 99 runs because run 99 fills fields 198 and 199, the last of the table.
    for (int i = 0; i < columns && runs < kMaxColumnRuns;) {
        if (counts[i] < threshold) {
            ++i;
            continue;
        }
        // With threshold 5, left edge 100 and counts 2, 7, 9, 3, 6, the runs are (101, 2) and
        // (104, 1), and the result is 4.
        const int start = i;
        while (i < columns && counts[i] >= threshold)
            ++i;
        ++runs;
        table.fields[2 * runs] = static_cast<std::int16_t>(rect.left + start);
        table.fields[2 * runs + 1] = static_cast<std::int16_t>(i - start);
    }
    table.fields[0] = static_cast<std::int16_t>(2 * runs);
    table.fields[1] = 0;
    return 2 * runs;
}
