#include "recognition/pages/barlines/barline_stage.h"
#include "recognition/pages/runs/barline_windows.h"
#include "recognition/pages/page/recognition_page.h"
#include "recognition/pages/systems/staff_connector.h"
#include "recognition/pages/systems/system_detection.h"
#include "recognition/pages/systems/system_detection_steps.h"

#include <algorithm>
#include <optional>

namespace
{

// The window reaches 4 spacings left of the nearer end and half a
// spacing right of the farther one; the second attempt widens it by 8
// spacings to the left.
constexpr int kEndReachSpacings = 4;
constexpr int kEndBeyondDivisor = 2;
constexpr int kWiderSpacings = 8;
// Projections (a) and (b) reach 3 spacings below the upper staff's 4th
// line and above the lower staff's 2nd; they count when their highest
// column exceeds half their height.
constexpr int kSideProjectionSpacings = 3;
// The gap's column threshold d: h / 2 (h / 2 + h / 16 above 192 dpi) in
// the first attempt, h - h / 2 (h - h / 4) in the second; the stroke is
// the rightmost column of 3 d / 4.
constexpr int kHalfDivisor = 2;
constexpr int kFineDivisor = 16;
constexpr int kQuarterDivisor = 4;
constexpr int kStrokeNumerator = 3;
constexpr int kStrokeDenominator = 4;
// The stroke's left edge: two columns below max(2 S, highest less a third
// of the range) in the first attempt, below 2 S in the second.
constexpr int kEdgeSpacings = 2;
constexpr int kRangeDivisor = 3;
// A joining stroke is narrower than RecUnit + S; in the first attempt one
// whose right edge lies between RecUnit and RecUnit + S left of the lower
// staff's XEnd becomes its end.
// The connector test's window reaches RecUnit / 2 beyond the stroke's
// edges, and at least 2 RecUnit either side of it.
constexpr int kConnectorEdgeDivisor = 2;
constexpr int kConnectorReachUnits = 2;
// The connector test's margin: an eighth of the staff's stroke base plus
// its spacing.
constexpr int kStrokeBaseDivisor = 8;
// The right end moves to the rightmost column of the staff's height less
// an eighth, up to 2 spacings beyond it.
constexpr int kExtendSpacings = 2;
constexpr int kExtendEighthDivisor = 8;

// A stroke through the gap: its column and edges (right exclusive).
struct GapStroke {
    int x = 0;
    int left = 0;
    int right = 0;
    int Width() const { return right - left; }
};

// One attempt at the barline through the gap between `above` and `below`
// over the columns [left, right): the stroke, when (a) and (b) count and
// the gap's highest column exceeds d.
std::optional<GapStroke> FindGapStroke(const CRecognitionPage& page, const StaffRecord& above,
                                       const StaffRecord& below, int left, int right, bool first,
                                       std::span<std::int16_t> counts)
{
    const int s = std::max(above.LineSpacing, below.LineSpacing);
    const StaffBreakpoint& a = LastBreakpoint(above);
    const StaffBreakpoint& b = LastBreakpoint(below);
    const WindowCounts sideA = MeasureColumns(
        page, BarWindow{left, a.y[3], right, a.y[3] + kSideProjectionSpacings * s}, counts);
    const WindowCounts sideB = MeasureColumns(
        page, BarWindow{left, b.y[1] - kSideProjectionSpacings * s, right, b.y[1]}, counts);
    const WindowCounts gap =
        MeasureColumns(page, BarWindow{left, a.y[kStaffLineCount - 1], right, b.y[0]}, counts);
    const int h = gap.Height();
    int d = 0;
    if (first)
        d = IsHighResolution(page) ? h / kHalfDivisor + h / kFineDivisor : h / kHalfDivisor;
    else
        d = IsHighResolution(page) ? h - h / kQuarterDivisor : h - h / kHalfDivisor;
    if (sideA.max <= sideA.Height() / 2 || sideB.max <= sideB.Height() / 2 || gap.max <= d)
        return std::nullopt;
    const BarWindow& w = gap.window;
    const auto count = [&](int x) { return x >= w.left && x < w.right ? static_cast<int>(counts[x - w.left]) : 0; };
    GapStroke stroke;
    stroke.x = RightmostColumnAtLeast(d * kStrokeNumerator / kStrokeDenominator, w, counts);
    stroke.right = stroke.x;
    while (stroke.right < w.right && count(stroke.right) >= below.LineSpacing)
        ++stroke.right;
    const int edge = first ? std::max(kEdgeSpacings * s, gap.max - (gap.max - gap.min) / kRangeDivisor)
                           : kEdgeSpacings * s;
    stroke.left = stroke.x;
    while (stroke.left > w.left && !(count(stroke.left - 1) < edge && count(stroke.left - 2) < edge))
        --stroke.left;
    return stroke;
}

// The connector test of both staves at the stroke.
void TestConnector(const CRecognitionPage& page, StaffRecord& above, StaffRecord& below,
                   const GapStroke& stroke, std::span<std::int16_t> counts)
{
    const int u = page.RecUnit();
    const int left = std::max(std::min(stroke.left - u / kConnectorEdgeDivisor, stroke.x - kConnectorReachUnits * u), 0);
    const int right = std::min(
        std::max(stroke.right + u / kConnectorEdgeDivisor, stroke.x + kConnectorReachUnits * u),
        static_cast<int>(page.Width()));
    bool both = true;
    for (StaffRecord* staff : {&above, &below}) {
        const StaffBreakpoint lines = StaffLinesAt(*staff, stroke.x);
        const BarWindow window{left, lines.y[0], right, lines.y[kStaffLineCount - 1] + 1};
        if (TestStaffConnector(page, *staff, window,
                               staff->strokeBase / kStrokeBaseDivisor + staff->LineSpacing,
                               counts) > 0)
            staff->Links |= kLinkConnector;
        else
            both = false;
    }
    if (both) {
        above.Links |= kStaffJoinBelow;
        below.Links |= kStaffJoinAbove;
    }
}

// Moves XEnd of `staff` to the rightmost column of nearly its height up to
// 2 spacings beyond it.
void ExtendRightEnd(const CRecognitionPage& page, StaffRecord& staff,
                    std::span<std::int16_t> counts)
{
    const StaffBreakpoint& last = LastBreakpoint(staff);
    const int h = last.y[kStaffLineCount - 1] - last.y[0];
    const WindowCounts measured = MeasureColumns(
        page,
        BarWindow{staff.XEnd - page.RecUnit(), last.y[0],
                  staff.XEnd + kExtendSpacings * staff.LineSpacing, last.y[kStaffLineCount - 1]},
        counts);
    const int x = RightmostColumnAtLeast(h - h / kExtendEighthDivisor, measured.window, counts);
    if (x > staff.XEnd)
        staff.XEnd = x;
}

} // namespace

void FindRightConnectors(const CRecognitionPage& page, PageStaffTable& table,
                         std::span<std::int16_t> counts)
{
    const int u = page.RecUnit();
    const int count = std::clamp(table.Count, 0, kMaxPageStaves);
    for (int k = 1; k < count; ++k) {
        StaffRecord& above = table.Staves[k - 1];
        StaffRecord& below = table.Staves[k];
        const int s = std::max(above.LineSpacing, below.LineSpacing);
        const int left = std::min(above.XEnd, below.XEnd) - kEndReachSpacings * s;
        int right = std::max(above.XEnd, below.XEnd) + s / kEndBeyondDivisor;
        for (const StaffRecord* staff : {&above, &below})
            if (staff->EndMarks[0] > 0)
                right = std::min(right, (staff->EndMarks[0] + staff->EndMarks[1] + 1) / 2);
        const bool joined = (above.Flags & kStaffJoinBelow) != 0 && (below.Flags & kStaffJoinAbove) != 0;
        std::optional<GapStroke> stroke =
            FindGapStroke(page, above, below, left, right, true, counts);
        if (stroke) {
            if (joined) {
                if (stroke->Width() < u + s && stroke->right <= below.XEnd - u && stroke->right >= below.XEnd - u - s) {
                    below.XEnd = stroke->right;
                    below.Breaks[std::clamp(below.BreakCount, 1, kMaxStaffBreaks) - 1].x = stroke->right;
                }
                TestConnector(page, above, below, *stroke, counts);
            }
        } else {
            stroke =
                FindGapStroke(page, above, below, left - kWiderSpacings * s, right, false, counts);
            if (stroke && joined && stroke->Width() < u + s)
                TestConnector(page, above, below, *stroke, counts);
        }
        if (!stroke)
            continue;
        if (k == 1 && above.XEnd < stroke->x)
            ExtendRightEnd(page, above, counts);
        if (below.XEnd < stroke->x)
            ExtendRightEnd(page, below, counts);
    }
}
