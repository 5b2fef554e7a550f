#include "recognition/signs/ledger_test.h"

#include "recognition/pages/page/recognition_page.h"
#include "recognition/signs/column_operations.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace
{

constexpr int kLastAbove = 9;   // one spacing above the top line
constexpr int kFirstBelow = 15; // one spacing below the bottom line
constexpr int kLastPosition = kLedgerPositions - 1;
// The rows m - u .. m + u of a stroke are read into this many counts at most.
constexpr int kStrokeBandRows = 64;

int Spacing(const LedgerTable& p)
{
    return (p[kLedgerBottomLine] - p[kLedgerTopLine] + 2) >> 2;
}

int Count(std::span<const std::int16_t> rows, int i)
{
    return i >= 0 && i < static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(i)] : 0;
}

// Step 1: the row of the window (from its top) whose count is the stroke's
// length, searched from the middle outwards, above first; the middle row
// when none is.
int StrokeRow(std::span<const std::int16_t> rows, int height, int length, int& upLimitReached)
{
    const int middle = height / 2;
    const int upStop = (height + 3) >> 3;
    if (Count(rows, middle) == length) {
        upLimitReached = middle;
        return middle;
    }
    int up = middle;
    for (int step = 1; middle - step >= upStop || middle + step < height; ++step) {
        if (middle - step >= upStop) {
            up = middle - step;
            if (Count(rows, up) == length) {
                upLimitReached = up;
                return up;
            }
        }
        if (middle + step < height && Count(rows, middle + step) == length) {
            upLimitReached = up;
            return middle + step;
        }
    }
    upLimitReached = up;
    return middle;
}

} // namespace

void BuildLedgerTable(const StaffLineSample& lines, LedgerTable& table)
{
    const int d = (lines.y[kStaffLineCount - 1] - lines.y[0] + 2) >> 2;
    for (int k = 0; k < kStaffLineCount; ++k)
        table[kLedgerTopLine + k] = static_cast<std::int16_t>(lines.y[k]);
    for (int i = kLastAbove; i >= 0; --i)
        table[i] = static_cast<std::int16_t>(table[i + 1] - d);
    for (int i = kFirstBelow; i <= kLastPosition; ++i)
        table[i] = static_cast<std::int16_t>(table[i - 1] + d);
}

int MeasureLedgerLine(const CRecognitionPage& page, SRect& window, const SRect& rect,
                      std::span<std::int16_t> projection, const LedgerTable& table, int position,
                      int spacing)
{
    const int d = spacing;
    const int y = table[position];
    int top = y - (d + 1) / 2;
    int bottom = y + (d + 1) / 2;
    if (position <= kLastAbove)
        top = std::max(top, 0);
    else if (position >= kFirstBelow)
        bottom = std::min(y + (d + 4) / 8 + (d + 2) / 4, page.Height());
    const int centre = (rect.left + rect.right) / 2;
    const int reach = d / 2 + (d + 2) / 4 + d;
    const int left = std::max(centre - reach, 0);
    const int right = std::min(centre + reach, page.Width());
    SetSRect(window, left, top, right, bottom);
    if (centre <= left || centre >= right - 1 || top >= bottom)
        return 0;
    const ProjectionStats columns = ProjectColumns(page, window, projection);
    if (columns.count == 0)
        return 0;
    const auto column = [&](int x) { return projection[static_cast<std::size_t>(x - left)]; };
    int l = centre;
    int r = centre;
    if (column(centre) == 0)
        return 0;
    while (l > left && column(l - 1) > 0)
        --l;
    while (r + 1 < right && column(r + 1) > 0)
        ++r;
    if (l >= centre || r <= centre)
        return 0;
    SetSRect(window, l, top, r + 1, bottom);
    const ProjectionStats rows = ProjectRows(page, window, projection);
    if (rows.count == 0)
        return 0;
    if (rows.max > rows.mean + (d + 1) / 2)
        return -rows.max - (d + 2) / 4;
    return rows.max;
}

int FitLedgerPositions(const CRecognitionPage& page, LedgerTable& p, int k, int a, int sv,
                       std::span<const std::int16_t> rows, const SRect& window)
{
    const int d = Spacing(p);
    const int u = page.RecUnit();
    const int height = window.bottom - window.top;
    if (height <= 0)
        return -1;
    // 1. The stroke's row.
    int upReached = height / 2;
    const int strokeRow = StrokeRow(rows, height, a, upReached);
    // 2. The stroke: the nearest row of at least a - 2, above first.
    int found = -1;
    bool above = true;
    for (int step = 0; found < 0 && (strokeRow - step >= 0 || strokeRow + step < height); ++step) {
        if (strokeRow - step >= 0 && Count(rows, strokeRow - step) >= a - 2) {
            found = strokeRow - step;
            above = true;
        } else if (step > 0 && strokeRow + step < height &&
                   Count(rows, strokeRow + step) >= a - 2) {
            found = strokeRow + step;
            above = false;
        }
    }
    if (found < 0)
        return -1;
    int first = found;
    int last = found;
    if (above) {
        // A stroke spanning more than two units is not a ledger line.
        const int floor = a - ((u + 1) >> 1);
        while (first > 0 && Count(rows, first - 1) >= floor)
            --first;
        while (last + 1 < height && Count(rows, last + 1) >= floor)
            ++last;
        if (last - first + 1 > 2 * u)
            return -1;
    } else {
        // Downwards only, no further than the rows above the upward search's
        // last row; an extension of one and a half units is refused.
        const int floor = a - ((u + 1) >> 1);
        const int most = upReached;
        int extended = 0;
        while (last + 1 < height && extended < most && Count(rows, last + 1) >= floor) {
            ++last;
            ++extended;
        }
        if (extended >= u + ((u + 1) >> 1))
            return -1;
    }
    const int m = window.top + ((first + last + 1) >> 1);
    const bool aboveStaff = k <= kLastAbove;
    // 3. A stroke off its position must not sit on a filled stretch toward
    // the staff (a note head rather than a line).
    if (std::abs(m - p[k]) > ((d + 2) >> 2)) {
        const int toward = aboveStaff ? p[k + 1] : p[k - 1];
        const int midX = (window.left + window.right) / 2;
        const SRect between{static_cast<std::int16_t>(midX - (d >> 1)),
                            static_cast<std::int16_t>(std::min(m, toward)),
                            static_cast<std::int16_t>(midX + (d >> 1) + 1),
                            static_cast<std::int16_t>(std::max(m, toward))};
        std::array<std::int16_t, 1024> counts{};
        const ProjectionStats stats = ProjectColumns(page, between, counts);
        if (stats.count > 0 && stats.mean > (between.bottom - between.top) - 2)
            return -1;
    }
    // 4. A row near the stroke must hold more than a spacing of ink.
    const int band = std::min(u, kStrokeBandRows / 2 - 1);
    std::array<std::int16_t, kStrokeBandRows> near{};
    const SRect strokeRows{window.left, static_cast<std::int16_t>(std::max(m - band, 0)),
                           window.right,
                           static_cast<std::int16_t>(std::min(m + band + 1, page.Height()))};
    const ProjectionStats nearStats = ProjectRows(page, strokeRows, near);
    if (nearStats.count == 0 || nearStats.max <= sv)
        return -1;
    // 5. Refit.
    if (aboveStaff) {
        const int g = p[k + 2] - p[k + 1];
        if (p[k + 1] - m <= g + (g >> 1))
            p[k] = static_cast<std::int16_t>(m);
        int lowest = k;
        for (int j = k - 1; j >= 0; --j) {
            p[j] = static_cast<std::int16_t>(p[j + 1] - d);
            if (p[j] < 0)
                break;
            lowest = j;
        }
        return lowest;
    }
    const int g = p[k - 1] - p[k - 2];
    if (m - p[k - 1] <= g + (g >> 1))
        p[k] = static_cast<std::int16_t>(m);
    int highest = k;
    for (int l = k + 1; l <= kLastPosition; ++l) {
        p[l] = static_cast<std::int16_t>(p[l - 1] + d);
        if (p[l] >= page.Height())
            break;
        highest = l;
    }
    return highest;
}

int IsLedgerNote(const CRecognitionPage& page, const StaffRowSet& rows, const SRect& rect,
                 std::span<std::int16_t> projection, LedgerTable& p)
{
    SRect clipped;
    const SRect pageRect{0, 0, static_cast<std::int16_t>(page.Width()),
                         static_cast<std::int16_t>(page.Height())};
    if (!IntersectSRect(clipped, rect, pageRect))
        return 0;
    StaffLineSample lines{clipped.left, {}};
    GetStaffLinesAt(lines, *rows.m_pStaff);
    BuildLedgerTable(lines, p);
    // 2. The positions the rectangle spans.
    int first = 0;
    int last = -1;
    for (int i = 0; i <= kLastPosition; ++i) {
        if (p[i] < clipped.top)
            first = i;
        if (p[i] <= clipped.bottom)
            last = i;
    }
    if (last >= 0 && p[last] >= page.Height())
        --last;
    if (last < first)
        return 0;
    const int sv = rows.m_pStaff->LineSpacing;
    // A line is at least 5/4 of the staff's spacing long.
    const int minLength = sv + (sv >> 2);
    int lowLine = kLedgerPositions;
    int highLine = -1;
    bool inside = false;
    const auto measure = [&](int k) {
        SRect window;
        const int d = Spacing(p);
        const int measured = MeasureLedgerLine(page, window, clipped, projection, p, k, d);
        if (std::abs(measured) < minLength)
            return false;
        // A negative length carries (d + 2) / 4 beyond the stroke's count.
        const int a = measured < 0 ? -measured - (d + 2) / 4 : measured;
        const ProjectionStats counts = ProjectRows(page, window, projection);
        const std::span<const std::int16_t> rowCounts(projection.data(),
                                                      static_cast<std::size_t>(counts.count));
        if (FitLedgerPositions(page, p, k, a, sv, rowCounts, window) < 0)
            return false;
        lowLine = std::min(lowLine, k);
        highLine = std::max(highLine, k);
        inside = inside || (k >= first && k <= last);
        return true;
    };
    // 3. Above the staff from position 9 upwards, below it from 15
    // downwards, both ways for a rectangle across the staff; each walk stops
    // at the first position without a line.
    const bool aboveStaff = last <= kLastAbove;
    const bool belowStaff = first >= kFirstBelow;
    if (!belowStaff)
        for (int k = kLastAbove; k >= 0 && p[k] >= 0 && measure(k); --k) {
        }
    if (!aboveStaff)
        for (int k = kFirstBelow; k <= kLastPosition && p[k] < page.Height() && measure(k); ++k) {
        }
    if (!inside)
        return 0;
    p[0] = static_cast<std::int16_t>(lowLine);
    p[kLastPosition] = static_cast<std::int16_t>(highLine);
    return 1;
}
