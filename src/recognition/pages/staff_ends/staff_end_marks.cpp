#include "recognition/pages/barlines/barline_stage.h"
#include "recognition/pages/page/recognition_page.h"
#include "recognition/pages/staff_ends/staff_ends.h"

#include <algorithm>

namespace
{

// The window reaches 4 RecSixth left of the last breakpoint and 2
// spacings beyond the outer lines; a nearly black window moves 4 RecSixth
// further left, at most twice.
constexpr int kMarkWindowSixths = 4;
constexpr int kMarkRowMarginSpacings = 2;
constexpr int kDarkWindowMoves = 2;
// From the right, columns are passed until min((RecUnit + 1) / 2, 3) of
// them fall short of the window's height.
constexpr int kMostShortColumns = 3;
// A mark lies more than 2 spacings left of the window's right bound; the
// column before it is higher than each of the 3 to its right.
constexpr int kMarkDistanceSpacings = 2;
constexpr int kPeakColumns = 3;
// A window whose rows' mean count exceeds this part of its width, less a
// rounding, is dark: w - (w + 4) / 8.
constexpr int kDarkRowsDivisor = 8;
constexpr int kDarkRowsRounding = 4;
// The rows are projected again when their smallest count exceeds 2
// spacings or their mean 4 spacings.
constexpr int kSmallestRowSpacings = 2;
constexpr int kMeanRowSpacings = 4;
// XEnd stays 2 spacings before the second mark.
constexpr int kEndBeforeMarkSpacings = 2;

} // namespace

bool FindStaffEndMarks(const CRecognitionPage& page, StaffRecord& staff, int extra,
                       std::span<std::int16_t> counts)
{
    const int width = page.Width();
    const int u = page.RecUnit();
    const int s = staff.LineSpacing;
    StaffBreakpoint& last = staff.Breaks[std::clamp(staff.BreakCount, 1, kMaxStaffBreaks) - 1];
    const int b = last.x;
    BarWindow window =
        ClipToPage(page, BarWindow{b - kMarkWindowSixths * page.RecSixth(),
                                   last.y[0] - kMarkRowMarginSpacings * s, b,
                                   last.y[kStaffLineCount - 1] + kMarkRowMarginSpacings * s});
    for (int move = 0; move < kDarkWindowMoves; ++move) {
        const WindowCounts rows = MeasureRows(page, window, counts);
        if (rows.Width() - rows.mean >= (s + 1) / 2)
            break;
        window.left = std::max(window.left - kMarkWindowSixths * page.RecSixth(), 0);
    }
    window.right = std::min(b + extra, width);
    const WindowCounts columns = MeasureColumns(page, window, counts);
    const BarWindow& w = columns.window;
    staff.EndScratch[0] = staff.EndScratch[1] = 0;
    staff.EndMarks[0] = staff.EndMarks[1] = 0;
    if (w.Width() <= 0 || w.Height() <= 0)
        return false;
    const auto count = [&](int x) { return x >= w.left && x < w.right ? static_cast<int>(counts[x - w.left]) : 0; };

    // From the right, the columns short of the window's height.
    const int wanted = std::min((u + 1) / 2, kMostShortColumns);
    int passed = 0;
    int lastCounted = w.right;
    for (int x = w.right - 1; x >= w.left && passed < wanted; --x)
        if (count(x) + 1 < w.Height()) {
            ++passed;
            lastCounted = x;
        }
    const int place = passed < wanted ? w.left - 1 : lastCounted - 1;
    if (place < w.right - kMarkDistanceSpacings * s) {
        staff.EndMarks[0] = place;
        int x = place;
        const auto peak = [&](int c) {
            for (int d = 1; d <= kPeakColumns; ++d)
                if (count(c) <= count(c + d))
                    return false;
            return true;
        };
        while (x > w.left && !peak(x))
            --x;
        staff.EndMarks[1] = x + 1;
        staff.XEnd = x + 1;
        last.x = x + 1;
        return true;
    }
    if (extra > 0) {
        staff.EndMarks[0] = w.right;
        staff.EndMarks[1] = staff.XEnd;
        return true;
    }

    // A dark area at the right end: its rows.
    BarWindow dark = w;
    WindowCounts rows = MeasureRows(page, dark, counts);
    if (rows.min > kSmallestRowSpacings * s || rows.mean > kMeanRowSpacings * s) {
        dark.left = std::max(dark.right - rows.mean, 0);
        rows = MeasureRows(page, dark, counts);
    }
    dark.left = std::max(dark.left - std::max(dark.right - dark.left - rows.mean - s, 0), 0);
    dark.right = std::max(dark.right - s, dark.left);
    rows = MeasureRows(page, dark, counts);
    const int dw = rows.Width();
    if (dw <= 0 || rows.mean <= dw - (dw + kDarkRowsRounding) / kDarkRowsDivisor)
        return false;
    const int right = rows.window.right;
    staff.EndMarks[0] = right - (rows.min + rows.mean + 1) / 2;
    staff.EndMarks[1] = right - (rows.max + rows.mean + 1) / 2;
    const int end = std::max(std::min(staff.XEnd, staff.EndMarks[1] - kEndBeforeMarkSpacings * s), staff.XStart);
    staff.XEnd = end;
    last.x = end;
    return true;
}
