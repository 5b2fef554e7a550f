// The side tests of the candidate verifiers at high resolution: a barline
// ends near the staff's outer lines, has white on both sides, and is as dark
// in both halves of the staff; a stem runs on beyond the staff, has a note
// head on one side, or darkens only one half.

#include "recognition/pages/barlines/barline_candidate_steps.h"

#include "recognition/pages/barlines/barline_columns.h"
#include "recognition/pages/barlines/barline_stage.h"
#include "recognition/pages/runs/barline_windows.h"
#include "recognition/pages/page/recognition_page.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace
{

// 1. Ends: over the line's own columns, the strips of RecUnit + a spacing
// above the top line and below the bottom line must each leave more than
// RecUnit rows white (a stem runs on beyond the staff).
bool EndsStopAtTheStaff(const CRecognitionPage& page, const CandidateLine& line, int ls,
                        std::span<std::int16_t> counts)
{
    const int u = page.RecUnit();
    const BarWindow above{line.x, line.y0 - u - ls, line.x + line.width, line.y0};
    const BarWindow below{line.x, line.y4, line.x + line.width, line.y4 + u + ls};
    const WindowCounts a = MeasureColumns(page, above, counts);
    if (a.Height() - a.max <= u)
        return false;
    const WindowCounts b = MeasureColumns(page, below, counts);
    return b.Height() - b.max > u;
}

// Sides that differ by d >= RecUnit. A line ending within 2 RecUnit of the
// staff's end is judged by its own darkness at once (its largest count over
// the staff, widened by RecUnit/2, must exceed the lines' crossing and a
// half plus a spacing); otherwise sides that differ by more than RecUnit +
// RecUnit/2 reject a line whose darker side is dark, and a smaller
// difference makes a line whose strips stay below half the staff short.
// Returns the kind when it is decided, nothing to go on.
std::optional<int> UnevenSides(const CRecognitionPage& page, CandidateLine& line,
                               const SideStrips& sides, int d, std::span<std::int16_t> counts)
{
    const StaffRecord& staff = *line.staff;
    const int u = page.RecUnit();
    const int ls = staff.LineSpacing;
    const int base = staff.strokeBase;
    if (EndsAtStaffEnd(page, line.x + line.width, staff)) {
        const int darkest = LargestColumnCount(
            page, BarWindow{line.x - u / 2, line.y0, line.x + line.width + u / 2, line.y4}, counts);
        return darkest > base + base / 2 + ls ? line.kind : 0;
    }
    if (d > u + u / 2) {
        if (std::max(sides.leftMin, sides.rightMin) > base - d / 4 - u)
            return 0;
    } else if (std::max(sides.leftMax, sides.rightMax) < (line.y4 - line.y0) / 2) {
        line.kind = 1;
    }
    return std::nullopt;
}

// 2. Dark sides, for a line of joined staves: strips 2 RecUnit wide over the
// staff. A side next to a close neighbouring run may be darker.
std::optional<int> DarkSidesJoined(const CRecognitionPage& page, CandidateLine& line,
                                   std::span<std::int16_t> counts)
{
    const ColumnRunTable& runs = page.ScannedRuns();
    const StaffRecord& staff = *line.staff;
    const int u = page.RecUnit();
    const int ls = staff.LineSpacing;
    const int base = staff.strokeBase;
    const SideStrips sides =
        MeasureSideStrips(page, line.x, line.x + line.width, 2 * u, line.y0 - (u + 1) / 2,
                          line.y4 + (u + 1) / 2, counts);
    // The darkest a side may be in every column: about four fifths of a
    // spacing, or six fifths of the lines' crossing.
    const int darkLimit = std::max((4 * ls + 3) / 5, (6 * base + 3) / 5);
    // A neighbouring run closer than this is close.
    const int closeGap = u + (u + 1) / 2;
    const int k = line.run;
    const int runStart = runs.X(k);
    const int runEnd = runs.X(k) + runs.Width(k);
    const bool previousClose = k > 1 && runStart - (runs.X(k - 1) + runs.Width(k - 1)) < closeGap;
    const bool nextClose = k < runs.Count() && runs.X(k + 1) - runEnd < closeGap;
    const int closeLimit = std::max(ls, base);
    if (sides.leftMin > (previousClose ? closeLimit : darkLimit) ||
        sides.rightMin > (nextClose ? closeLimit : darkLimit))
        return 0;
    if (previousClose) {
        const int darker = sides.rightMin - sides.leftMin;
        return u <= darker && darker < ls ? std::optional<int>(0) : std::nullopt;
    }
    if (nextClose) {
        const int darker = sides.leftMin - sides.rightMin;
        return u <= darker && darker < ls ? std::optional<int>(0) : std::nullopt;
    }
    const int d = std::abs(sides.leftMin - sides.rightMin);
    // How much the sides may differ away from the staff's end.
    const int allowed = base < 1 || base > (ls + 1) / 2 ? 2 * u : (base + 3) / 5;
    const bool awayFromEnd =
        std::abs(runStart - staff.XEnd) > u && std::abs(runEnd - staff.XEnd) > u;
    if (d >= std::max(u + u / 2, allowed) && awayFromEnd)
        return 0;
    return d >= u ? UnevenSides(page, line, sides, d, counts) : std::nullopt;
}

// 2. Dark sides, for a single staff: strips 2 RecUnit wide within the
// staff; neither may be darker than the lines' crossing and a half.
std::optional<int> DarkSidesSingle(const CRecognitionPage& page, CandidateLine& line,
                                   std::span<std::int16_t> counts)
{
    const int u = page.RecUnit();
    const int base = line.staff->strokeBase;
    const SideStrips sides = MeasureSideStrips(page, line.x, line.x + line.width, 2 * u,
                                               line.y0 + u, line.y4 - u, counts);
    if (std::max(sides.leftMin, sides.rightMin) > base + base / 2)
        return 0;
    const int d = std::abs(sides.leftMin - sides.rightMin);
    return d >= u ? UnevenSides(page, line, sides, d, counts) : std::nullopt;
}

// 3. Half-staff contrast, strips RecUnit wide: where the two sides of a
// half differ by more than half the lines' crossing, the band at that outer
// line must have a white row (no note head there). A single staff's lower
// half allows RecUnit and has no band.
bool HalvesAlike(const CRecognitionPage& page, const CandidateLine& line,
                 std::span<std::int16_t> counts)
{
    const StaffRecord& staff = *line.staff;
    const int u = page.RecUnit();
    const int ls = staff.LineSpacing;
    const int base = staff.strokeBase;
    const int mid = (line.y0 + line.y4) / 2;
    const int left = line.x - u;
    const int right = line.x + line.width + u;
    const SideStrips upper =
        MeasureSideStrips(page, line.x, line.x + line.width, u, line.y0 - ls, mid + ls / 2, counts);
    if (std::abs(upper.leftMin - upper.rightMin) > base / 2 &&
        !HasEmptyRow(page, BarWindow{left, line.y0 - ls / 2, right, line.y0 + u}, counts))
        return false;
    if (line.test == CandidateTest::SingleStaff) {
        const SideStrips lower = MeasureSideStrips(page, line.x, line.x + line.width, u,
                                                   mid + ls / 2, line.y4 + ls, counts);
        return std::abs(lower.leftMin - lower.rightMin) <= u;
    }
    const SideStrips lower =
        MeasureSideStrips(page, line.x, line.x + line.width, u, mid - ls / 2, line.y4 + ls, counts);
    return std::abs(lower.leftMin - lower.rightMin) <= base / 2 ||
           HasEmptyRow(page, BarWindow{left, line.y4 - u, right, line.y4 + ls / 2}, counts);
}

// 4. The stem test: in each half of the staff the line stands out of both
// side strips (RecUnit wide) alike. Returns the line's largest count over
// the lower half (measured also when the test is skipped, for the
// quarters), or nothing when the line is a stem.
std::optional<int> StemTest(const CRecognitionPage& page, const CandidateLine& line,
                            std::span<std::int16_t> counts)
{
    const ColumnRunTable& runs = page.ScannedRuns();
    const StaffRecord& staff = *line.staff;
    const int u = page.RecUnit();
    const int base = staff.strokeBase;
    const int mid = (line.y0 + line.y4) / 2;
    const int right = line.x + line.width;
    const int lowerMax = LargestColumnCount(page, BarWindow{line.x, mid, right, line.y4}, counts);
    // The last run of a joined staff ending at the staff's end is not tested.
    const int k = line.run;
    if (line.test == CandidateTest::JoinedStaff && k == runs.Count() &&
        std::abs(runs.X(k) + runs.Width(k) - staff.XEnd) < u)
        return lowerMax;
    const SideStrips upper = MeasureSideStrips(page, line.x, right, u, line.y0, mid, counts);
    const int upperMax = LargestColumnCount(page, BarWindow{line.x, line.y0, right, mid}, counts);
    if (std::abs(upper.leftMin - upper.rightMin) > u ||
        upperMax - std::max(upper.leftMin, upper.rightMin) < 2 * u)
        return std::nullopt;
    const SideStrips lower = MeasureSideStrips(page, line.x, right, u, mid, line.y4, counts);
    if (std::abs(lower.leftMin - lower.rightMin) <= base / 2 &&
        lowerMax - std::max(lower.leftMin, lower.rightMin) > base / 2)
        return lowerMax;
    if (line.test == CandidateTest::SingleStaff)
        return std::nullopt;
    // The lowest quarter decides for a joined staff.
    const SideStrips quarter =
        MeasureSideStrips(page, line.x, right, u, (mid + line.y4) / 2, line.y4, counts);
    if (std::abs(quarter.leftMin - quarter.rightMin) > base / 2)
        return std::nullopt;
    return lowerMax;
}

} // namespace

std::optional<int> TestDarkSides(const CRecognitionPage& page, CandidateLine& line,
                                 std::span<std::int16_t> counts)
{
    return line.test == CandidateTest::JoinedStaff ? DarkSidesJoined(page, line, counts)
                                                   : DarkSidesSingle(page, line, counts);
}

int RunSideTests(const CRecognitionPage& page, CandidateLine line, std::span<std::int16_t> counts)
{
    if (!EndsStopAtTheStaff(page, line, line.staff->LineSpacing, counts))
        return 0;
    if (const std::optional<int> decided = TestDarkSides(page, line, counts))
        return *decided;
    if (!HalvesAlike(page, line, counts))
        return 0;
    const std::optional<int> lowerMax = StemTest(page, line, counts);
    if (!lowerMax ||
        !QuartersStandOut(page, line.x, line.x + line.width, line.y0, line.y4, *lowerMax, counts))
        return 0;
    return line.kind;
}
