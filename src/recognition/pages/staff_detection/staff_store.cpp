#include "recognition/pages/runs/barline_windows.h"
#include "recognition/pages/staff_detection/line_sets.h"
#include "recognition/pages/page/recognition_page.h"
#include "recognition/pages/staff_detection/staff_detection_steps.h"

#include <algorithm>

namespace
{

// The breakpoints halve the staff f = clamp(L / 4, 1, 4) times towards
// each end, L being the most point words of its lines.
constexpr int kPointWordsPerHalving = 4;
constexpr int kMostHalvings = 4;
// A staff is at least an eighth of the page wide, or this many spacings
// when that is less: a staff of a clef, a signature and a note or two
// (a single measure, an example line) is some 12 spacings wide, two
// thirds of the page's eighth at 16 points, and was lost to the eighth alone.
constexpr int kLeastWidthDivisor = 8;
constexpr int kLeastStaffSpacings = 8;
// Adjacent lines at a breakpoint of the left half lie at least
// min((spacing + 1) / 2, 2 RecUnit) apart.
constexpr int kCloseLinesUnits = 2;
// A staff 2000 pixels high or more is no staff.
constexpr int kMostStaffHeight = 2000;
// A square more than 9/10 black is filled; a staff with filled squares at
// BreakCount - 4 or more of its breakpoints is rejected.
constexpr int kFilledNumerator = 9;
constexpr int kFilledDenominator = 10;
constexpr int kUnfilledBreaks = 4;

// The x of the 2f + 1 breakpoints from `start` to `end`: the ends, the
// middle, and positions step, 2 step, 4 step... in from each end.
int BreakpointX(int b, int f, int start, int end)
{
    const int step = (end - start) >> f;
    if (b == 0)
        return start;
    if (b < f)
        return start + (step << (b - 1));
    if (b == f)
        return (start + end) / 2;
    const int k = 2 * f - b;
    return k == 0 ? end : end - (step << (k - 1));
}

// Whether the square around interior breakpoint `b` is more than 9/10
// black.
bool FilledSquare(const CRecognitionPage& page, const StaffRecord& staff, int b,
                  std::span<std::int16_t> counts)
{
    const StaffBreakpoint& bp = staff.Breaks[b];
    const int height = bp.y[kStaffLineCount - 1] - bp.y[0];
    const BarWindow square{std::max(bp.x - height, staff.Breaks[b - 1].x), bp.y[0],
                           std::min(bp.x + height, staff.Breaks[b + 1].x), bp.y[kStaffLineCount - 1]};
    const WindowCounts measured = MeasureColumns(page, square, counts);
    const std::int64_t area = static_cast<std::int64_t>(measured.Width()) * measured.Height();
    if (area <= 0)
        return false;
    std::int64_t black = 0;
    for (int i = 0; i < measured.Width(); ++i)
        black += counts[static_cast<std::size_t>(i)];
    return black * kFilledDenominator > area * kFilledNumerator;
}

} // namespace

bool StoreStaff(const CRecognitionPage& page, PageStaffTable& table, LineSet& set,
                std::span<std::int16_t> counts)
{
    const std::int16_t* header = set.entries[0];
    if (SetLineCount(set) != kStaffLineCount || table.Count >= kMaxPageStaves)
        return false;
    const int u = page.RecUnit();
    StaffRecord staff{};
    staff.LineSpacing = header[kSetSpacing];
    const bool nextStart = header[kSetNextStartLines] > 0 && header[kSetNextStartLines] >= header[kSetStartLines];
    staff.XStart = nextStart ? header[kSetNextStartX] : header[kSetStartX];
    const bool nextEnd = header[kSetNextEndLines] > 0 && header[kSetNextEndLines] >= header[kSetEndLines];
    staff.XEnd = nextEnd ? header[kSetNextEndX] : header[kSetEndX];
    const int leastWidth =
        std::min(page.Width() / kLeastWidthDivisor, kLeastStaffSpacings * staff.LineSpacing);
    if (staff.XEnd - staff.XStart < leastWidth)
        return false;

    const int first = header[kSetFirst];
    int words = 0;
    for (int l = first; l < first + kStaffLineCount; ++l)
        words = std::max(words, LinePointWords(set.entries[l]));
    const int f = std::clamp(words / kPointWordsPerHalving, 1, kMostHalvings);
    staff.BreakCount = 2 * f + 1;
    for (int b = 0; b < staff.BreakCount; ++b) {
        StaffBreakpoint& bp = staff.Breaks[b];
        bp.x = BreakpointX(b, f, staff.XStart, staff.XEnd);
        for (int k = 0; k < kStaffLineCount; ++k) {
            const LineEntry& line = set.entries[first + k];
            bp.y[k] = b == 0                       ? FirstPoint(line).y
                      : b == staff.BreakCount - 1 ? LastPoint(line).y
                                                   : LineYAt(line, bp.x);
        }
    }

    // The spacing of the lines as they lie: the assembly's running estimate
    // drifts where lines were probed between runs (a noisy or turned staff
    // came out at 17 for lines 18.7 apart).
    int heights = 0;
    for (int b = 0; b < staff.BreakCount; ++b)
        heights += staff.Breaks[b].y[kStaffLineCount - 1] - staff.Breaks[b].y[0];
    const int gaps = staff.BreakCount * (kStaffLineCount - 1);
    staff.LineSpacing = (heights + gaps / 2) / gaps;

    // Lines too close in the left half.
    const int close = std::min((staff.LineSpacing + 1) / 2, kCloseLinesUnits * u);
    for (int b = 0; b <= f; ++b)
        for (int k = 0; k + 1 < kStaffLineCount; ++k)
            if (staff.Breaks[b].y[k + 1] - staff.Breaks[b].y[k] < close)
                return false;
    // Breakpoints in black squares.
    int filled = 0;
    for (int b = 1; b + 1 < staff.BreakCount; ++b) {
        if (staff.Breaks[b].y[kStaffLineCount - 1] - staff.Breaks[b].y[0] >= kMostStaffHeight)
            return false;
        filled += FilledSquare(page, staff, b, counts) ? 1 : 0;
    }
    if (filled > 0 && filled >= staff.BreakCount - kUnfilledBreaks)
        return false;

    table.Staves[table.Count] = staff;
    ++table.Count;
    SetCurrentStaff(table, table.Current + 1);
    return true;
}
