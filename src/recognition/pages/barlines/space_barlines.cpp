#include "recognition/pages/barlines/space_barlines.h"

#include "recognition/pages/barlines/barline_columns.h"
#include "recognition/pages/barlines/barline_stage.h"
#include "recognition/pages/runs/barline_windows.h"
#include "recognition/pages/page/recognition_page.h"
#include "recognition/pages/systems/staff_connector.h"

#include <algorithm>
#include <cstdlib>

namespace
{

// A run this close to its neighbours (in pixels) does not stand alone.
constexpr int kAloneGap = 2;
// At high resolution a space taller than this many spacings is shrunk to
// its middle.
constexpr int kTallSpaceSpacings = 4;
// The run at the staff start is cut to at most this width (or 2 RecUnit).
constexpr int kStartRunWidth = 6;

// The rectangle of the space: the columns of the staff rectangle, from
// RecUnit above the upper staff's highest bottom line to RecUnit below this
// staff's lowest top line; at high resolution a space of more than two
// spacings in a rectangle of more than four is shrunk by a quarter of the
// excess at the top and then at the bottom.
BarWindow SpaceRectangle(const CRecognitionPage& page, const StaffRecord& above,
                         const StaffRecord& staff, int ls)
{
    const int u = page.RecUnit();
    const SRect staffRect = StaffRectangle(page, staff);
    const int aboveBottom = LastBreakpoint(above).y[4];
    const int staffTop = LastBreakpoint(staff).y[0];
    int top = std::min(above.Breaks[0].y[4], aboveBottom) - u;
    int bottom = std::max(staff.Breaks[0].y[0], staffTop) + u;
    // The space where it is narrowest.
    const int gap = std::min(staff.Breaks[0].y[0], staffTop) - std::max(above.Breaks[0].y[4], aboveBottom);
    if (IsHighResolution(page) && gap > 2 * ls && bottom - top > kTallSpaceSpacings * ls) {
        top += (bottom - kTallSpaceSpacings * ls - top) / 4;
        bottom -= (bottom - kTallSpaceSpacings * ls - top) / 4;
    }
    return BarWindow{staffRect.left, top, staffRect.right, bottom};
}

// Starts row `rowIndex` of `block` with run `run` over the rectangle's rows.
BarlineRow& StartRow(const CRecognitionPage& page, BarlineBlock& block, int rowIndex, int run,
                     const BarWindow& rect)
{
    BarlineRow& row = block.rows[rowIndex];
    const ColumnRunTable& runs = page.ScannedRuns();
    SetBarlineRect(row, runs.X(run), rect.top, runs.X(run) + runs.Width(run), rect.bottom);
    return row;
}

// Step 5 of the verifier: a line that fills most of the space is thin or
// thick by the columns around x above half its height.
int FillingLineClass(const CRecognitionPage& page, const WindowCounts& measured, int x,
                     std::span<std::int16_t> counts)
{
    const int u = page.RecUnit();
    const BarWindow& w = measured.window;
    const int half = measured.max / 2;
    int wide = 0;
    for (int c = x + 1; c < w.right && counts[c - w.left] > half; ++c)
        ++wide;
    for (int c = std::min(x, w.right - 1); c >= w.left && counts[c - w.left] > half; --c)
        ++wide;
    // Widest thin line.
    const int thinLimit = u <= 1 ? 4 : 2 * u;
    if (wide <= thinLimit)
        return kSpaceThin;
    return wide > std::max(u, 3) + 2 * thinLimit ? 0 : kSpaceThick;
}

// Step 6 of the verifier: a line over less of the space, by the columns
// around x above 2 RecUnit (n), above half its height (b) and above its
// height less 2 RecUnit (a).
int ShortLineClass(const CRecognitionPage& page, const WindowCounts& measured, int x, int runWidth,
                   std::span<std::int16_t> counts)
{
    const int u = page.RecUnit();
    const BarWindow& w = measured.window;
    if (measured.max < 6 * u)
        return 0;
    const int high = measured.max - 2 * u;
    const int half = measured.max / 2;
    int n = 0;
    int b = 0;
    int a = 0;
    const auto take = [&](int c) {
        const int count = counts[c - w.left];
        if (count <= 2 * u)
            return false;
        ++n;
        b += count > half ? 1 : 0;
        a += count > high ? 1 : 0;
        return true;
    };
    for (int c = x + 1; c < w.right && take(c); ++c) {
    }
    for (int c = std::min(x, w.right - 1); c >= w.left && take(c); --c) {
    }
    if (n - a > u || std::abs(b - n) + std::abs(a - b) + std::abs(a - n) > 2 * u)
        return kSpaceBlurred;
    const auto inBand = [&](int v) { return v > 2 * u && v <= 4 * u; };
    if (a > 2 * u) {
        if (inBand(a) && inBand(b) && inBand(n))
            return runWidth <= 4 * u ? kSpaceThin : kSpaceWide;
        return kSpaceUneven;
    }
    if (b <= 2 * u && n <= 2 * u)
        return runWidth <= 4 * u ? kSpaceShortThin : kSpaceWide;
    return kSpaceUneven;
}

} // namespace

int VerifySpaceBarline(const CRecognitionPage& page, int run, BarlineBlock& block, int rowIndex,
                       int spacing, std::span<std::int16_t> counts, ThinSymbolTest thinSymbol)
{
    const PageStaffTable* table = PageStaves(page);
    const ColumnRunTable& runs = page.ScannedRuns();
    if (table == nullptr || table->Current < 1 || table->Current >= kMaxPageStaves || run < 1 ||
        run > runs.Count() || rowIndex < 1 || rowIndex >= kBarlineRowsPerStaff)
        return 0;
    const StaffRecord& staff = table->Staves[table->Current];
    const StaffRecord& above = table->Staves[table->Current - 1];
    const int u = page.RecUnit();
    const int x = runs.X(run);
    const int w = runs.Width(run);
    // 1. The window: half a spacing either side, not over the neighbouring
    // runs, between the two staves at x.
    const BarWindow window = RunWindow(page, run, spacing / 2, StaffLinesAt(above, x).y[4] + u,
                                       StaffLinesAt(staff, x).y[0] - u);
    const int previousEnd = run > 1 ? runs.X(run - 1) + runs.Width(run - 1) : 0;
    const int nextStart = run < runs.Count() ? runs.X(run + 1) : 0;
    // 2. A run standing alone must pass as a connector.
    const bool alone = (run == 1 || x - previousEnd > kAloneGap) &&
                       (run == runs.Count() || nextStart - (x + w) > kAloneGap);
    if (alone && TestStaffConnector(page, staff, window, spacing, counts) < kConnector)
        return 0;
    // 3. A thin symbol of the classifier is no barline.
    const WindowCounts measured = MeasureColumns(page, window, counts);
    if (thinSymbol != nullptr && (thinSymbol(page, ToSRect(page, measured.window)) & 0xFF) != 0)
        return 0;
    // 4. The line's height in the space.
    BarlineRow& row = block.rows[rowIndex];
    SetBarlineRect(row, x, measured.window.top, x + w, measured.window.top + measured.max);
    const int G = measured.Height();
    const int Mx = measured.max;
    const int Mn = measured.min;
    const int Mm = measured.mean;
    // Shorter than a quarter of the space; a window filled throughout; a
    // window darker on the whole than the line allows; at high resolution
    // shorter than five eighths of the space.
    if (Mx < G / 4 || Mx / 2 < Mn || (2 * Mn < Mm && Mm > 3 * Mx / 4) ||
        (IsHighResolution(page) && Mx < G / 2 + G / 8))
        return 0;
    if (G - Mx < G / 4)
        return FillingLineClass(page, measured, x, counts);
    return ShortLineClass(page, measured, x, w, counts);
}

void FindSpaceBarlines(CRecognitionPage& page, std::span<std::int16_t> counts,
                       ThinSymbolTest thinSymbol)
{
    PageStaffTable* table = PageStaves(page);
    PageBarlines* space = PageSpaceBarlineBuffer(page);
    if (table == nullptr || space == nullptr)
        return;
    const int u = page.RecUnit();
    ColumnRunTable& runs = page.ScannedRuns();
    const int staves = std::min(table->Count, kMaxPageStaves);
    for (int s = 1; s < staves; ++s) {
        StaffRecord& staff = table->Staves[s];
        if ((staff.Links & kStaffJoinAbove) == 0)
            continue;
        StaffRecord& above = table->Staves[s - 1];
        SetCurrentStaff(*table, s);
        const int ls = (above.LineSpacing + staff.LineSpacing) / 2;
        // 2. Runs of columns darker than half the space (at low resolution,
        // than the mean of that and the space's mean count).
        const WindowCounts measured =
            MeasureColumns(page, SpaceRectangle(page, above, staff, ls), counts);
        const int H = measured.Height();
        const int threshold = IsHighResolution(page) ? H / 2 : (H / 2 + measured.mean) / 2;
        FindColumnRuns(threshold, ToSRect(page, measured.window), counts.data(), runs);
        // 3. The rows, from row 1.
        BarlineBlock& block = space->blocks[s];
        const int xs = staff.XStart;
        const int n = runs.Count();
        int row = 1;
        int k = 1;
        // Runs left of the staff start: brackets and connectors.
        for (; k <= n && runs.X(k) + runs.Width(k) <= xs - u / 2; ++k, ++row) {
            BarlineRow& r = StartRow(page, block, row, k, measured.window);
            const int result = VerifySpaceBarline(page, k, block, row, ls, counts, thinSymbol);
            SetBarlineKind(r, result == kSpaceThin || result == kSpaceThick ? kBarConnector : kBarNone);
        }
        // The run at the staff start, cut to a narrow line on the start.
        if (k <= n && runs.X(k) <= xs + u) {
            const int startWidth = std::max(kStartRunWidth, 2 * u);
            if (runs.Width(k) > startWidth) {
                runs.fields[2 * k] = static_cast<std::int16_t>(xs - (startWidth + 1) / 2);
                runs.fields[2 * k + 1] = static_cast<std::int16_t>(startWidth);
            }
            BarlineRow& r = StartRow(page, block, row, k, measured.window);
            const int result = VerifySpaceBarline(page, k, block, row, ls, counts, thinSymbol);
            SetBarlineKind(r, result == 0 ? kBarShortAtStart : result);
            ++row;
            ++k;
        }
        // The runs narrower than a spacing beyond it.
        for (; k <= n; ++k) {
            if (runs.Width(k) >= ls)
                continue;
            BarlineRow& r = StartRow(page, block, row, k, measured.window);
            const int result = VerifySpaceBarline(page, k, block, row, ls, counts, thinSymbol);
            if (result != 0) {
                SetBarlineKind(r, result);
                ++row;
            }
        }
        SetBarlineCount(block, row);
        // Two candidates or more mark both staves.
        if (row >= 3) {
            above.BarFlags |= kBarFlagTwoBelow;
            staff.BarFlags |= kBarFlagTwoAbove;
        }
    }
}
