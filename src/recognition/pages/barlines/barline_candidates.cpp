// The first steps of the candidate verifiers: the measuring window, the
// long-line path, the staff's own barline test, the staff start, the line's
// height and the bands above and below. The side tests of high resolution
// follow in barline_side_tests.cpp.

#include "recognition/pages/barlines/barline_candidates.h"

#include "recognition/pages/barlines/barline_candidate_steps.h"
#include "recognition/pages/barlines/barline_columns.h"
#include "recognition/pages/barlines/barline_run_classes.h"
#include "recognition/pages/barlines/barline_stage.h"
#include "recognition/pages/runs/barline_windows.h"
#include "recognition/pages/page/recognition_page.h"
#include "recognition/pages/barlines/stroke_tracing.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace
{

// A window this wide or wider is no barline's.
constexpr int kWidestCandidateWindow = 2000;
// The long-line path looks at lines more than this many margins right of
// the staff start.
constexpr int kLongLineMargins = 4;
// A single staff's barline reaches both outer lines to within this part of
// a line spacing; a stem as long as a barline stops half a spacing short of
// one of them.
constexpr int kOuterLineReachDivisor = 4;

// Step 2, the long-line path: a line that fills the staff and m beyond both
// outer lines is measured over that taller window. Returns the kind when it
// decides the candidate, nothing to go on with the ordinary window.
std::optional<int> LongLinePath(const CRecognitionPage& page, CandidateTest test, int run,
                                BarlineBlock& block, int rowIndex, int margin, int y0, int y4,
                                int base, std::span<std::int16_t> counts)
{
    const ColumnRunTable& runs = page.ScannedRuns();
    const int u = page.RecUnit();
    const int x = runs.X(run);
    const BarWindow staffRows{x - margin / 2, y0, x + runs.Width(run) + margin / 2, y4};
    const WindowCounts inside = MeasureColumns(page, staffRows, counts);
    const WindowCounts tall = MeasureColumns(
        page, BarWindow{staffRows.left, y0 - margin, staffRows.right, y4 + margin}, counts);
    // The line crosses the tall window but for RecUnit + RecUnit/2, and the
    // staff's rows but for RecUnit.
    if (std::abs(tall.max - tall.Height()) > u + u / 2 || std::abs(inside.max - inside.Height()) > u)
        return std::nullopt;
    // The outer run reaches columns a quarter darker than the staff lines
    // alone (and, in a system, darker than the window's mean).
    const int lineThreshold = base + base / 4;
    const int threshold =
        test == CandidateTest::JoinedStaff ? std::max(lineThreshold, tall.mean) : lineThreshold;
    int foundX = 0;
    int foundWidth = 0;
    const int kind = MeasureLineRun(page, tall, threshold, tall.max, foundX, foundWidth, counts);
    if (kind == kRunRejected)
        return std::nullopt;
    BarlineRow& row = block.rows[rowIndex];
    SetBarlineRect(row, foundX, y0 - u, foundX + foundWidth, y4 + u);
    // The barline found last, again.
    if (rowIndex > 1 && std::abs(foundX - block.rows[rowIndex - 1].left) < u)
        return SetBarlineKind(row, kRunRejected);
    return SetBarlineKind(row, kind);
}

int VerifyCandidate(const CRecognitionPage& page, CandidateTest test, int run, BarlineBlock& block,
                    int rowIndex, int margin, std::span<std::int16_t> counts)
{
    const PageStaffTable* table = PageStaves(page);
    const StaffRecord* staff = table != nullptr ? table->CurrentRecord : nullptr;
    if (staff == nullptr || run < 1 || run > page.ScannedRuns().Count() || rowIndex < 1 ||
        rowIndex >= kBarlineRowsPerStaff)
        return kRunRejected;
    BarlineRow& row = block.rows[rowIndex];
    const int u = page.RecUnit();
    const int ls = staff->LineSpacing;
    const int base = staff->strokeBase;
    const int xs = staff->XStart;
    const int runX = page.ScannedRuns().X(run);
    const StaffBreakpoint lines = StaffLinesAt(*staff, runX);
    const int y0 = lines.y[0];
    const int y4 = lines.y[4];
    // 1. The window: m/2 either side of the run, over the staff and RecUnit
    // beyond its outer lines.
    const BarWindow window = RunWindow(page, run, margin / 2, y0 - u, y4 + u);
    // Only a staff joined in a system has system lines; on a staff standing
    // alone a line running on beyond both outer lines is a bracket (a
    // guitar barre's) or a stem, and the ordinary window judges it.
    if (test == CandidateTest::JoinedStaff && runX > xs + kLongLineMargins * margin)
        if (const std::optional<int> kind =
                LongLinePath(page, test, run, block, rowIndex, margin, y0, y4, base, counts))
            return *kind;
    if (window.Width() >= kWidestCandidateWindow)
        return SetBarlineKind(row, kRunRejected);

    // 4. The staff's own barline test: columns darker than two staff-line
    // crossings less a quarter (more when the lines lie closer than their
    // own crossing), at high resolution at least two line spacings.
    const WindowCounts measured = MeasureColumns(page, window, counts);
    int threshold = 2 * base - base / 4;
    if (ls < base)
        threshold += u / 2;
    if (IsHighResolution(page))
        threshold = std::max(threshold, 2 * ls);
    int x = 0;
    int width = 0;
    int kind = test == CandidateTest::JoinedStaff
                   ? MeasureStaffBarRun(page, measured, threshold, measured.max, measured.mean, x,
                                        width, counts)
                   : MeasureSingleStaffBarRun(page, measured, threshold, measured.max,
                                              measured.mean, x, width, counts);
    if (kind < 0)
        return SetBarlineKind(row, kRunRejected);
    const int M = measured.max;
    SetBarlineRect(row, x, y0 - u, x + width, measured.window.top + M);

    // 6. The staff start.
    if (test == CandidateTest::JoinedStaff) {
        // Near the start a line is thin or thick by width alone.
        if (x - 4 * u < xs)
            kind = width < std::max(2 * u, base / 2) ? kRunThin : kRunThick;
        else if (kind == kRunRejected)
            return SetBarlineKind(row, kRunRejected);
    } else {
        // A single staff's line must be traced over most of the staff:
        // 4 line spacings less a half, bridging gaps of half a spacing, and
        // from its top line to its bottom line.
        RunPoint top{};
        RunPoint bottom{};
        ScanVerticalSegments(page, ToSRect(page, BarWindow{x - u, y0 - u, x + width + u, y4 + u}),
                             ls / 2, top, bottom);
        const int reach = ls / kOuterLineReachDivisor;
        if (bottom.y - top.y < 4 * ls - ls / 2 || top.y > y0 + reach || bottom.y < y4 - reach)
            kind = kRunRejected;
        if (x - 2 * u < xs && width >= 4 * u)
            kind = kRunThick;
        else if (kind == kRunRejected)
            return SetBarlineKind(row, kRunRejected);
    }
    // 7. At the staff start a line shorter than two spacings above the
    // staff lines' crossing is a short line.
    if (x - 2 * u < xs)
        return SetBarlineKind(row, M >= base + 2 * ls ? kind : kBarShortAtStart);
    // 8. A line shorter than a spacing and a half above the lines' crossing:
    // a thin one is short, a thick one no barline.
    if (M < ls + ls / 2 + base) {
        if (kind != kRunThin)
            return SetBarlineKind(row, kRunRejected);
        kind = kBarShortAtStart;
    }
    // 9. Length and neighbourhood: a line over less than 3/8 of the window,
    // or one just right of the staff start, is none; the bands above and
    // below the staff must each have a white row.
    const int H = measured.Height();
    if (M < H / 2 - H / 8 || (xs + ls / 2 < x && x < xs + 2 * ls))
        return SetBarlineKind(row, kRunRejected);
    const int bandLeft = x - u;
    const int bandRight = x + width + std::max(2, u / 2);
    if (!HasEmptyRow(page, BarWindow{bandLeft, y0 - kBarlineBandUnits * u, bandRight, y0 + u},
                     counts) ||
        !HasEmptyRow(page, BarWindow{bandLeft, y4 - u, bandRight, y4 + kBarlineBandUnits * u},
                     counts))
        return SetBarlineKind(row, kRunRejected);
    if (!IsHighResolution(page))
        return SetBarlineKind(row, kind);
    return SetBarlineKind(
        row, RunSideTests(page, CandidateLine{test, staff, run, y0, y4, x, width, kind}, counts));
}

} // namespace

int VerifyBarlineCandidate(const CRecognitionPage& page, int run, BarlineBlock& block, int rowIndex,
                           int margin, std::span<std::int16_t> counts)
{
    return VerifyCandidate(page, CandidateTest::JoinedStaff, run, block, rowIndex, margin, counts);
}

int VerifySingleStaffBarline(const CRecognitionPage& page, int run, BarlineBlock& block,
                             int rowIndex, int margin, std::span<std::int16_t> counts)
{
    return VerifyCandidate(page, CandidateTest::SingleStaff, run, block, rowIndex, margin, counts);
}
