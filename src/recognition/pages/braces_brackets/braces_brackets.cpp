// The search for braces and brackets at the start of the systems.

#include "recognition/pages/braces_brackets/braces_brackets.h"

#include "recognition/pages/barlines/barline_stage.h"
#include "recognition/pages/runs/profile_fits.h"
#include "recognition/pages/page/recognition_page.h"
#include "recognition/pages/score_records/staff_sizes.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace
{

// A lone segment starting more than this many columns right of the
// window's left is traced again at the lower threshold.
constexpr int kLoneSegmentOffset = 3;

// The column counts of a window and the cumulative profile of its columns.
struct BraceWork {
    std::array<std::int16_t, kBraceWorkCounts> counts{};
    std::array<std::int16_t, kBraceWorkCounts> profile{};
};

using ProfileTest = bool (*)(const CRecognitionPage&, const BarWindow&,
                             std::span<const std::int16_t>);

// The window clipped to the page and to the work arrays (keeping its right
// edge, where the tracing starts, and its top).
BarWindow ClipToWork(const CRecognitionPage& page, const BarWindow& window)
{
    BarWindow clipped = ClipToPage(page, window);
    clipped.left = std::max(clipped.left, clipped.right - kBraceWorkCounts);
    clipped.bottom = std::min(clipped.bottom, clipped.top + kBraceWorkCounts);
    return clipped;
}

// Drops a first segment that starts at (or beyond) the window's left edge:
// a shape the window cuts is not judged.
void DropLeftEdgeSegment(SegmentTable& table, int left)
{
    if (table.SegmentCount() > 0 && table.Start(0) <= left)
        table.entries[0] = static_cast<std::int16_t>(table.entries[0] + 2);
}

// The profile of the columns first..last (inclusive) of the measured
// window, tested.
bool ProfileIsBrace(const CRecognitionPage& page, const WindowCounts& measured, int first, int last,
                    BraceWork& work, ProfileTest test)
{
    CumulativeProfile(ToSRect(page, measured.window), first, last + 1, work.counts.data(),
                      work.profile.data());
    return test(page, measured.window,
                std::span<const std::int16_t>(work.profile.data(),
                                              static_cast<std::size_t>(measured.Height())));
}

// Whether a brace stands in `window`: the segments of the columns at
// `threshold` are tested one by one; a lone segment well inside the window
// (or a full table) is traced again at `lowThreshold`, and the profile of
// the window, cleared outside what was traced, decides. `table` keeps the
// segments of the first tracing.
bool FindBrace(const CRecognitionPage& page, const BarWindow& window, int threshold,
               int lowThreshold, ProfileTest test, BraceWork& work, SegmentTable& table)
{
    table = SegmentTable{};
    work.counts.fill(0);
    work.profile.fill(0);
    const WindowCounts measured = MeasureColumns(page, ClipToWork(page, window), work.counts);
    if (measured.Width() <= 0 || measured.Height() <= 0)
        return false;
    const int left = measured.window.left;
    TraceEdgeSegments(table, work.counts, measured.window, measured.window.right - 1, threshold);
    DropLeftEdgeSegment(table, left);
    for (int i = 0; i < table.SegmentCount(); ++i)
        if (ProfileIsBrace(page, measured, table.Start(i), table.End(i), work, test))
            return true;
    const int segments = table.SegmentCount();
    const bool lone = segments == 1 && table.Start(0) > left + kLoneSegmentOffset;
    const bool full = table.First() < 3;
    if (!lone && !full)
        return false;
    SegmentTable again;
    TraceEdgeSegments(again, work.counts, measured.window, table.End(segments - 1), lowThreshold);
    DropLeftEdgeSegment(again, left);
    if (again.SegmentCount() == 0)
        return false;
    const int from = std::max(again.Start(0), left) - left;
    const int to = std::min(again.End(again.SegmentCount() - 1) + 1, measured.window.right) - left;
    std::fill(work.counts.begin(), work.counts.begin() + std::max(from, 0), 0);
    std::fill(work.counts.begin() + std::max(to, 0), work.counts.begin() + measured.Width(), 0);
    return ProfileIsBrace(page, measured, left, measured.window.right - 1, work, test);
}

// Whether the space of staff `t` holds a bracket: a narrow segment left of
// both staves' starts, or, when the rightmost segment is the staves' own
// connector at their start, a narrow segment just left of it.
bool SpaceHoldsBracket(const CRecognitionPage& page, const PageStaffTable& table, int t,
                       const SegmentTable& segments)
{
    const int u = page.RecUnit();
    const StaffRecord& upper = table.Staves[t - 1];
    const StaffRecord& lower = table.Staves[t];
    // The widest bracket: a spacing of the larger staff.
    const int ls = std::max((StaffHeight(upper) + 2) / 4, (StaffHeight(lower) + 2) / 4);
    const int count = segments.SegmentCount();
    const int start = segments.Start(count - 1);
    const int end = segments.End(count - 1);
    const auto atStaffStart = [&](int x) {
        return std::abs(x - upper.XStart) < u || std::abs(x - lower.XStart) < u;
    };
    const auto narrow = [&](int first, int last) { return last - first >= 1 && last - first <= ls; };
    if (!atStaffStart(start) && !atStaffStart(end))
        return end < upper.XStart && end < lower.XStart && narrow(start, end);
    if (count < 2)
        return false;
    const int secondStart = segments.Start(count - 2);
    const int secondEnd = segments.End(count - 2);
    return narrow(secondStart, secondEnd) && start - secondEnd <= ls;
}

} // namespace

int FindBracesAndBrackets(CRecognitionPage& page)
{
    PageStaffTable* table = PageStaves(page);
    if (table == nullptr)
        return 1;
    const int u = page.RecUnit();
    const int count = std::clamp(table->Count, 0, kMaxPageStaves);
    BraceWork work;
    std::array<bool, kMaxPageStaves> staffBrace{};
    std::array<bool, kMaxPageStaves> spaceBrace{};
    std::array<SegmentTable, kMaxPageStaves> spaceSegments{};
    // 1. The brace flags of every staff and of every space within a system.
    for (int t = 0; t < count; ++t) {
        StaffRecord& staff = table->Staves[t];
        staff.BracketWord = 0;
        staff.BracketAux = 0;
        staff.BraceWord = 0;
        staff.BraceAux = 0;
        const StaffBreakpoint& start = staff.Breaks[0];
        const int h = StaffHeight(staff);
        SegmentTable segments;
        // Left of the staff over its height: the columns crossing all but
        // an eighth of it, then a quarter of it.
        staffBrace[t] = FindBrace(page, BarWindow{start.x - h, start.y[0], start.x + u, start.y[4]},
                                  h - (h + 4) / 8, (h + 2) / 4, IsBraceProfile, work, segments);
        if (t == 0 || (staff.Flags & kStaffJoinAbove) == 0)
            continue;
        const StaffRecord& upper = table->Staves[t - 1];
        const StaffBreakpoint& upperStart = upper.Breaks[0];
        const int x = std::max(start.x, upperStart.x);
        const BarWindow space{x - std::max(h, StaffHeight(upper)), upperStart.y[4] + u, x + u, start.y[0] - u};
        // In the space: all but an eighth and 2 RecUnit of it, then a quarter.
        const int g = ClipToWork(page, space).Height();
        spaceBrace[t] = FindBrace(page, space, g - (g + 4) / 8 - 2 * u, (g + 2) / 4,
                                  IsBraceGapProfile, work, spaceSegments[t]);
    }
    // 2. Brackets.
    for (int t = 1; t < count; ++t)
        if ((table->Staves[t].Flags & kStaffJoinAbove) != 0 &&
            spaceSegments[t].SegmentCount() > 0 &&
            SpaceHoldsBracket(page, *table, t, spaceSegments[t])) {
            table->Staves[t - 1].BracketWord |= kBracketToNext;
            table->Staves[t].BracketWord |= kBracketToPrevious;
        }
    // 3. Braces: both staves and the space between them.
    for (int t = 1; t < count; ++t)
        if (staffBrace[t - 1] && staffBrace[t] && spaceBrace[t]) {
            table->Staves[t - 1].BraceWord |= kBracketToNext;
            table->Staves[t].BraceWord |= kBracketToPrevious;
        }
    return 1;
}
