// The shape tests of the time-signature scan: a barline-like stroke in a
// window, and the cut-time and common-time symbols on the staff's lines.

#include "recognition/pages/page/recognition_page.h"
#include "recognition/signs/time_signatures.h"
#include "recognition/signs/time_windows.h"

#include <algorithm>

namespace
{

// The common time's white top and bottom spaces may hold this much ink, a
// mean row count of a quarter unit (rounded), not none: the speckle of a
// noisy page puts a pixel a row there at 300 dpi, and every C of such a
// page failed; a stroke through the space holds several pixels a row.
constexpr int kSpeckleRowShift = 2;

// A run of columns whose counts exceed a level: [start, end) and its peak.
struct ColumnRun {
    int start = 0;
    int end = 0;
    int peak = 0;
    int Width() const { return end - start; }
};

// The first run of columns from `from` with counts above `level`; an empty
// run at the profile's end when there is none.
ColumnRun RunAbove(const ClippedProfile& c, int from, int level)
{
    ColumnRun run;
    int x = std::max(from, c.origin);
    while (x < c.End() && c.At(x) <= level)
        ++x;
    run.start = x;
    while (x < c.End() && c.At(x) > level) {
        run.peak = std::max(run.peak, c.At(x));
        ++x;
    }
    run.end = x;
    return run;
}

// The run of columns holding the profile's largest count, from the first
// of them: its start and width.
void PeakRun(const ClippedProfile& c, int& start, int& width)
{
    int first = 0;
    c.p.Max(0, c.Size() - 1, &first);
    int last = first;
    while (last + 1 < c.Size() && c.p.At(last + 1) == c.p.max)
        ++last;
    start = c.origin + first;
    width = last - first + 1;
}

// Step 3 and 4 of the cut-time test over one part of the rect's rows.
bool PartAlignsWithStroke(const ClippedProfile& part, int h, int xs, int ws, int halfUnit)
{
    const int low = (h + 8) >> 4;
    if (part.p.max < low || part.p.max > low + ((h + 1) >> 1))
        return false;
    int xp = 0;
    int wp = 0;
    PeakRun(part, xp, wp);
    const int reach = std::max(ws, halfUnit);
    if (xp >= xs)
        return xp <= xs + reach;
    return xp + std::max(wp, halfUnit) >= xs && xp + wp <= xs + reach;
}

} // namespace

int IsBarlineWindow(const CRecognitionPage& page, const SRect& rect,
                    std::span<std::int16_t> projection, const StaffRecord& staff)
{
    const int u = page.RecUnit();
    const int h = StaffHeight(staff);
    const ClippedProfile c =
        WindowColumns(page, projection, rect.left - u, rect.top, rect.right + u, rect.bottom);
    const int l = c.p.max;
    if (c.Size() == 0 || l <= h - (h >> 3))
        return 1;
    const int tall = l - (l >> 2);
    const ColumnRun first = RunAbove(c, c.origin, c.p.mean);
    const ColumnRun second = RunAbove(c, first.end, c.p.mean);
    if (first.Width() < u && second.Width() == 0 && first.peak > tall)
        return 0;
    if (second.Width() >= 1 && second.Width() <= u + (u >> 1) - 1 && first.peak > tall &&
        second.peak > tall)
        return 0;
    return 1;
}

int IsCutTimeSymbol(const CRecognitionPage& page, const SRect& rect, const int (&lines)[5],
                    std::span<std::int16_t> projection)
{
    const int u = page.RecUnit();
    const int h = lines[4] - lines[0];
    const int halfUnit = (u + 1) >> 1;
    const ClippedProfile c =
        WindowColumns(page, projection, rect.left, rect.top, rect.right, rect.bottom);
    if (c.Size() == 0 || c.p.max < lines[3] - lines[0])
        return 0;
    int xs = 0;
    int ws = 0;
    PeakRun(c, xs, ws);
    bool leftInk = false;
    for (int x = c.origin; x < xs && !leftInk; ++x)
        leftInk = c.At(x) >= (h + 4) >> 2;
    if (!leftInk)
        return 0;
    const int reach = (h + 4) >> 3;
    const ClippedProfile upper =
        WindowColumns(page, projection, rect.left, lines[0] - reach, rect.right, lines[2]);
    if (!PartAlignsWithStroke(upper, h, xs, ws, halfUnit))
        return 0;
    const ClippedProfile lower =
        WindowColumns(page, projection, rect.left, lines[2], rect.right, lines[4] + reach);
    return PartAlignsWithStroke(lower, h, xs, ws, halfUnit) ? 1 : 0;
}

int IsCommonTimeSymbol(const CRecognitionPage& page, const SRect& rect, const int (&lines)[5],
                       std::span<std::int16_t> projection)
{
    const int u = page.RecUnit();
    const int h = lines[4] - lines[0];
    const int e = (h + 8) >> 4;
    const int eighth = (h + 4) >> 3;
    const int l = rect.left;
    const int r = rect.right;
    const auto rows = [&](int top, int bottom) {
        return WindowRows(page, projection, l, top, r, bottom);
    };
    const auto columns = [&](int left, int right, int top, int bottom) {
        return WindowColumns(page, projection, left, top, right, bottom);
    };
    // 1, 3: white above the symbol in the top space and below it in the
    // bottom space (the top band tried once more a little higher).
    const int speckle = (u + (1 << (kSpeckleRowShift - 1))) >> kSpeckleRowShift;
    if (rows(lines[0] + e, lines[1] - e).p.mean > speckle &&
        rows(lines[0] + e - ((u + 2) >> 2), lines[1] - e - ((u + 2) >> 2)).p.mean > speckle)
        return 0;
    if (rows(lines[3] + e, lines[4] - e).p.mean > speckle)
        return 0;
    // 2, 4: no stroke rising into the top space or falling into the bottom.
    const ClippedProfile top = columns(l, r, lines[0] + eighth, lines[1]);
    if (top.p.max > top.p.mean + 4)
        return 0;
    const ClippedProfile bottom = columns(l, r, lines[3], lines[4] - eighth);
    if (bottom.p.max > bottom.p.mean + 4)
        return 0;
    // 5: ink in the middle spaces.
    if (rows(lines[1] + e, lines[3] - e).p.mean < e)
        return 0;
    // 6: the C's lower arm ends in a heavier column on the right.
    const int middle = (l + r) >> 1;
    const ClippedProfile arm = columns(middle, r, lines[2] + e, lines[3]);
    if (arm.p.max < arm.p.mean + 2)
        return 0;
    // 7: the C's back holds ink on every row.
    return WindowRows(page, projection, l, lines[1], middle, lines[3]).p.min > 0 ? 1 : 0;
}
