#include "recognition/pages/runs/barline_windows.h"
#include "recognition/pages/page/recognition_page.h"
#include "recognition/pages/systems/system_detection.h"
#include "recognition/pages/systems/system_detection_steps.h"

#include <algorithm>

namespace
{

// Window A reaches a spacing either side of the first breakpoint, from 2
// spacings above the top line to the 4th line; window B from the 2nd line
// to 2 spacings below the 5th.
constexpr int kBeyondLinesSpacings = 2;
// A stroke of 2.5 spacings (2 S + 2 S / 4) stands at the left end; one of
// more than 4 spacings reaches the staff above (A) or below (B).
constexpr int kStrokeSpacings = 2;
constexpr int kStrokeQuarterDivisor = 4;
constexpr int kJoiningSpacings = 4;
// Without a stroke the left end is the first column from the right with
// fewer than max(RecUnit, 2) black.
constexpr int kLeastLineCount = 2;
// A stroke that the staff's lines run into from the left over half a
// spacing stands on the staff, not at its end: the bars of a C clef
// opening a staff some 0.8 spacings in (taken for a connector, they moved
// the staff's start 15 pixels into the clef, and every symbol with it).
constexpr int kLinesBeforeStrokeDivisor = 2;

// Whether the staff's lines run on for s / 2 columns left of the first
// column of window A that reaches `stroke`: every one of those columns is
// black and lower than a stroke, all within the window.
bool LinesRunIntoStroke(const WindowCounts& a, std::span<const std::int16_t> counts, int stroke,
                        int s)
{
    const int width = a.Width();
    int first = 0;
    while (first < width && counts[static_cast<std::size_t>(first)] < stroke)
        ++first;
    const int from = first - s / kLinesBeforeStrokeDivisor;
    if (first >= width || from < 0 || from == first)
        return false;
    for (int i = from; i < first; ++i)
        if (counts[static_cast<std::size_t>(i)] == 0)
            return false;
    return true;
}

// Where the staff's lines begin right of a stroke that stands apart from
// them (white columns between): a brace before a lone staff, whose lines
// begin after a gap rather than on it. -1 when the lines reach the stroke.
int LinesAfterGap(const WindowCounts& a, std::span<const std::int16_t> counts, int strokeRight)
{
    int x = strokeRight + 1;
    while (x < a.window.right && counts[static_cast<std::size_t>(x - a.window.left)] > 0)
        ++x;
    if (x >= a.window.right)
        return -1;
    while (x < a.window.right && counts[static_cast<std::size_t>(x - a.window.left)] == 0)
        ++x;
    return x < a.window.right ? x : -1;
}

} // namespace

void FindLeftConnectors(const CRecognitionPage& page, PageStaffTable& table,
                        std::span<std::int16_t> counts)
{
    const int u = page.RecUnit();
    const int count = std::clamp(table.Count, 0, kMaxPageStaves);
    for (int i = 0; i < count; ++i) {
        StaffRecord& staff = table.Staves[i];
        staff.Flags = 0;
        staff.Links = 0;
        staff.BarFlags = 0;
        const int s = staff.LineSpacing;
        StaffBreakpoint& first = staff.Breaks[0];
        const int stroke = kStrokeSpacings * s + kStrokeSpacings * s / kStrokeQuarterDivisor;
        const WindowCounts a = MeasureColumns(
            page,
            BarWindow{first.x - s, first.y[0] - kBeyondLinesSpacings * s, first.x + s, first.y[3]},
            counts);
        if (a.max < stroke || LinesRunIntoStroke(a, counts, stroke, s)) {
            const int least = std::max(u, kLeastLineCount);
            for (int x = a.window.right - 1; x >= a.window.left; --x)
                if (counts[x - a.window.left] < least) {
                    staff.XStart = x;
                    break;
                }
        } else {
            staff.Flags = a.max > kJoiningSpacings * s ? kStaffLeftStroke | kStaffJoinAbove : kStaffLeftStroke;
            const int strokeRight = RightmostColumnAtLeast(stroke, a.window, counts);
            const int lines = LinesAfterGap(a, counts, strokeRight);
            staff.XStart = lines >= 0 ? lines : strokeRight - u;
            first.x = staff.XStart;
        }
        const WindowCounts b =
            MeasureColumns(page,
                           BarWindow{staff.XStart - s, first.y[1], staff.XStart + s,
                                     first.y[4] + kBeyondLinesSpacings * s},
                           counts);
        if (b.max > kJoiningSpacings * s) {
            if (staff.Flags == 0) {
                staff.XStart = RightmostColumnAtLeast(kStrokeSpacings * s, b.window, counts) - u;
                first.x = staff.XStart;
            }
            staff.Flags |= kStaffJoinBelow;
        }
    }
    if (count > 0) {
        table.Staves[0].Flags &= ~kStaffJoinAbove;
        table.Staves[count - 1].Flags &= ~kStaffJoinBelow;
    }
}
