#include "recognition/pages/runs/barline_windows.h"
#include "recognition/pages/page/recognition_page.h"
#include "recognition/pages/systems/system_detection.h"
#include "recognition/pages/systems/system_detection_steps.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <optional>

namespace
{

// The window reaches 2 spacings either side of the two starts, not left of
// RecUnit; the gap between the staves is shrunk by a quarter of what
// exceeds 2 spacings at each side.
constexpr int kStartReachSpacings = 2;
constexpr int kGapSpacings = 2;
constexpr int kGapShrinkDivisor = 4;
// A connector's column reaches 3/4 of a spacing, the highest column more
// than S / 2 + S / 8.
constexpr int kConnectorNumerator = 3;
constexpr int kConnectorDenominator = 4;
constexpr int kHighestHalfDivisor = 2;
constexpr int kHighestEighthDivisor = 8;
// Starts more than 2 RecUnit from the connector move it: rightwards to
// the rightmost column of half a spacing, leftwards to that of the
// window's height less S / 8.
constexpr int kStartOffUnits = 2;
constexpr int kMoveRightDivisor = 2;
constexpr int kMoveLeftDivisor = 8;
// The connector of a third staff in a row that differs by more than
// max(4, 2 RecUnit) from the last one's moves the staff two above too.
constexpr int kLeastShift = 4;
// The run counter of the third staff joined in a row.
constexpr int kThirdStaffRun = 3;
// No connector x known (a mark, not a page position).
constexpr int kUnknownConnectorX = std::numeric_limits<int>::min();
// A connector's ink runs through the whole gap from the upper staff's
// bottom line to the lower staff's top line within a band of 1 spacing left
// of its right edge, broken by no white run longer than S / 4 rows (the
// breaks a scan leaves); a measure number or a note's ledger lines in the
// gap touch one staff at most.
constexpr int kJoinBandSpacings = 1;
constexpr int kJoinBreakDivisor = 4;
// The fine adjustment looks half a spacing either side of the connector
// for a column of 3 spacings, taken within 2 RecUnit of the start.
constexpr int kFineReachDivisor = 2;
constexpr int kFineColumnSpacings = 3;
constexpr int kFineBeyondSpacings = 2;

void SetStart(StaffRecord& staff, int x)
{
    staff.XStart = x;
    staff.Breaks[0].x = x;
}

// Moves the start of `staff` to the rightmost column of 3 spacings in
// `window` when that lies within 2 RecUnit of it.
void AdjustStart(const CRecognitionPage& page, StaffRecord& staff, const BarWindow& window,
                 std::span<std::int16_t> counts)
{
    const int u = page.RecUnit();
    const WindowCounts fine = MeasureColumns(page, window, counts);
    const int q = RightmostColumnAtLeast(kFineColumnSpacings * staff.LineSpacing, fine.window, counts) - u;
    if (std::abs(staff.XStart - q) < kStartOffUnits * u)
        SetStart(staff, q);
}

// Whether ink runs down the band of columns left of `right` (a stroke's
// right edge) through the whole gap between the bottom line of `above` and
// the top line of `below`, with no white break longer than S / 4. The row
// counts overwrite `counts`.
bool JoinsTheStaves(const CRecognitionPage& page, const StaffRecord& above, const StaffRecord& below,
                    int right, int s, std::span<std::int16_t> counts)
{
    const BarWindow band{std::max(0, right - kJoinBandSpacings * s), above.Breaks[0].y[kStaffLineCount - 1] + 1,
                         right + 1, below.Breaks[0].y[0]};
    if (band.Height() <= 0)
        return true;
    const WindowCounts rows = MeasureRows(page, band, counts);
    if (rows.Height() < band.Height())
        return false;
    int white = 0;
    for (int i = 0; i < rows.Height(); ++i) {
        white = counts[static_cast<std::size_t>(i)] == 0 ? white + 1 : 0;
        if (white > s / kJoinBreakDivisor)
            return false;
    }
    return true;
}

// The connector of `above` and `below` in `window` (the middle of their
// gap at their starts): the x both starts move to, or none. A stroke that
// stands out of the gap but does not join the two staves is passed over
// and the window's columns left of it are searched again.
std::optional<int> FindConnector(const CRecognitionPage& page, const StaffRecord& above,
                                 const StaffRecord& below, BarWindow window, int s,
                                 std::span<std::int16_t> counts)
{
    const int u = page.RecUnit();
    const int off = kStartOffUnits * u;
    while (window.Width() > 0) {
        const WindowCounts measured = MeasureColumns(page, window, counts);
        const BarWindow& w = measured.window;
        int p = RightmostColumnAtLeast(s * kConnectorNumerator / kConnectorDenominator, w, counts) - u;
        if (measured.max <= s / kHighestHalfDivisor + s / kHighestEighthDivisor || p <= w.left + u)
            return std::nullopt;
        if (above.XStart > p + off && below.XStart > p + off) {
            const int q = RightmostColumnAtLeast(s / kMoveRightDivisor, w, counts) - u;
            if (q < w.right - off)
                p = q;
        } else if (above.XStart < p - off && below.XStart < p - off) {
            const int q = RightmostColumnAtLeast(w.Height() - s / kMoveLeftDivisor, w, counts) - u;
            if (q > w.left + off)
                p = q;
        }
        // The ink of the stroke at p, for the search left of it.
        int left = std::clamp(p + u, w.left, w.right - 1);
        while (left > w.left && counts[static_cast<std::size_t>(left - 1 - w.left)] > 0)
            --left;
        if (JoinsTheStaves(page, above, below, p + u, s, counts))
            return p;
        window.right = std::min(left, window.right - 1);
    }
    return std::nullopt;
}

} // namespace

bool FindStaffConnectors(const CRecognitionPage& page, PageStaffTable& table,
                         std::span<std::int16_t> counts)
{
    const int width = page.Width();
    const int u = page.RecUnit();
    const int count = std::clamp(table.Count, 0, kMaxPageStaves);
    int run = 1;
    // The connector x of the run's last two joined pairs; kUnknownConnectorX
    // while unknown. (Plain ints: GCC warns of optionals read here.)
    int previous = kUnknownConnectorX;
    int beforePrevious = kUnknownConnectorX;
    for (int k = 1; k < count; ++k) {
        StaffRecord& above = table.Staves[k - 1];
        StaffRecord& below = table.Staves[k];
        const int s = std::max(above.LineSpacing, below.LineSpacing);
        BarWindow window{std::max(u, std::min(above.XStart, below.XStart) - kStartReachSpacings * s),
                         above.Breaks[0].y[kStaffLineCount - 1],
                         std::min(width, std::max(above.XStart, below.XStart) + kStartReachSpacings * s),
                         below.Breaks[0].y[0]};
        const int gap = window.Height();
        if (gap > kGapSpacings * s) {
            const int shrink = (gap - kGapSpacings * s) / kGapShrinkDivisor;
            window.top += shrink;
            window.bottom -= shrink;
        }
        if (window.Width() > static_cast<int>(counts.size()))
            return false;
        const std::optional<int> connector = FindConnector(page, above, below, window, s, counts);
        if (!connector) {
            above.Flags &= ~kStaffJoinBelow;
            below.Flags &= ~kStaffJoinAbove;
            run = 1;
            previous = kUnknownConnectorX;
            beforePrevious = kUnknownConnectorX;
            continue;
        }
        ++run;
        const int p = *connector;
        const int off = kStartOffUnits * u;
        SetStart(above, p);
        SetStart(below, p);
        const int shift = std::max(kLeastShift, 2 * u);
        if (run >= kThirdStaffRun && previous != kUnknownConnectorX && std::abs(p - previous) > shift &&
            (run == kThirdStaffRun ||
             (beforePrevious != kUnknownConnectorX && std::abs(p - beforePrevious) <= shift))) {
            StaffRecord& twoAbove = table.Staves[k - 2];
            if (twoAbove.XStart >= p - off)
                SetStart(twoAbove, p);
        }
        above.Flags |= kStaffJoinBelow;
        below.Flags |= kStaffJoinAbove;
        const StaffBreakpoint& a = above.Breaks[0];
        const int sa = above.LineSpacing;
        AdjustStart(page, above,
                    BarWindow{p - sa / kFineReachDivisor, a.y[2], p + sa / kFineReachDivisor,
                              a.y[kStaffLineCount - 1] + kFineBeyondSpacings * sa},
                    counts);
        const StaffBreakpoint& b = below.Breaks[0];
        const int sb = below.LineSpacing;
        AdjustStart(page, below,
                    BarWindow{above.XStart - sb / kFineReachDivisor,
                              b.y[0] - kFineBeyondSpacings * sb,
                              above.XStart + sb / kFineReachDivisor, b.y[2]},
                    counts);
        beforePrevious = previous;
        previous = p;
    }
    return true;
}
