// The two number regions of a time-signature window: split at the staff's
// middle line, then trimmed of the columns that hold only staff lines and
// of a line's rows and white rows at their top and bottom.

#include "recognition/pages/key_signatures/sign_records.h"
#include "recognition/pages/page/recognition_page.h"
#include "recognition/signs/time_digits.h"
#include "recognition/symbols/run_reads.h"

#include <algorithm>

namespace
{

// The white run of column x holding row y starts above `above` and ends
// below `below` (page rows): the column is white between the staff lines
// there.
bool WhiteBetween(const CRecognitionPage& page, int x, int y, int above, int below)
{
    const PageRun run = ColumnRunAt(page, x, y);
    return !run.black && run.start < above && run.end > below;
}

struct LineColumnTest {
    const CRecognitionPage& page;
    int upperRow; // top + q
    int lowerRow; // bottom - q
    int top;
    int bottom;
    int ym;
    int g;

    bool EmptyAbove(int x) const { return WhiteBetween(page, x, upperRow, top + g, ym - g); }
    bool EmptyBelow(int x) const { return WhiteBetween(page, x, lowerRow, ym + g, bottom - g); }
};

// Moves an edge column inwards (`in` = +1 at the left, -1 at the right)
// over the empty columns, then outwards over ink columns beside it; the
// outward walks stay on the page.
int MoveEdge(const LineColumnTest& t, int x, int in, int width)
{
    while (t.EmptyAbove(x) && x + in >= 0 && x + in < width)
        x += in;
    while (t.EmptyBelow(x) && x + in >= 0 && x + in < width)
        x += in;
    while (x - in >= 0 && x - in < width && !t.EmptyAbove(x - in))
        x -= in;
    while (x - in >= 0 && x - in < width && !t.EmptyBelow(x - in))
        x -= in;
    return x;
}

// How many rows an edge of the region sheds: a line's ink across it, one
// white row after it, then white rows across it. `step` is +1 from the top,
// -1 from the bottom; `counted` receives the ink rows plus the last white
// rows.
int ShedRows(const CRecognitionPage& page, const SRect& region, int from, int step, int& counted)
{
    const int h = region.bottom - region.top;
    const int xm = (region.left + region.right) >> 1;
    const auto across = [&](int y, bool black) {
        const PageRun run = RowRunAt(page, xm, y);
        return run.black == black && run.start <= region.left && run.end >= region.right;
    };
    int y = from;
    int ink = 0;
    while (ink < (h + 5) / 10 && across(y, true)) {
        y += step;
        ++ink;
    }
    if (across(y, false))
        y += step;
    int white = 0;
    while (white < h && across(y, false)) {
        y += step;
        ++white;
    }
    counted = ink + white;
    return y;
}

} // namespace

void TrimLineColumns(const CRecognitionPage& page, SRect& region)
{
    const int w = region.right - region.left;
    const int h = region.bottom - region.top;
    if (w <= 0 || h <= 0)
        return;
    const int q = h >> 2;
    const LineColumnTest t{page,       region.top + q, region.bottom - q,
                           region.top, region.bottom,  (region.top + region.bottom) >> 1,
                           (h + 4) / 8};
    const int first = MoveEdge(t, region.left, 1, page.Width());
    const int last = MoveEdge(t, region.right - 1, -1, page.Width());
    const int change = (region.left - first) + (last - (region.right - 1));
    const int limit = (w + 2) / 5;
    if ((change >= -limit && change <= limit) || (change > limit && last - first < h)) {
        region.left = static_cast<std::int16_t>(first);
        region.right = static_cast<std::int16_t>(std::max(first, last + 1));
    }
}

void TrimRows(const CRecognitionPage& page, SRect& region)
{
    const int h = region.bottom - region.top;
    if (h <= 0 || region.right <= region.left)
        return;
    int fromTop = 0;
    int fromBottom = 0;
    const int top = ShedRows(page, region, region.top, 1, fromTop);
    const int lastRow = ShedRows(page, region, region.bottom - 1, -1, fromBottom);
    if (std::max(fromTop, fromBottom) < (h + 3) / 6 && top <= lastRow) {
        region.top = static_cast<std::int16_t>(top);
        region.bottom = static_cast<std::int16_t>(lastRow + 1);
    }
}

void SplitTimeSignature(const CRecognitionPage& page, const SRect& window, SRect& upper,
                        SRect& lower, int (&lines)[5])
{
    StaffLineSample atLeft{window.left, {}};
    StaffLineSample atRight{std::max<int>(window.left, window.right - 1), {}};
    GetCurStaffLinesAt(page, atLeft);
    GetCurStaffLinesAt(page, atRight);
    for (int k = 0; k < kStaffLineCount; ++k)
        lines[k] = (atLeft.y[k] + atRight.y[k]) / 2;
    SetSRect(upper, window.left, window.top, window.right, lines[2] + 1);
    SetSRect(lower, window.left, lines[2], window.right, window.bottom);
    for (SRect* region : {&upper, &lower}) {
        TrimLineColumns(page, *region);
        TrimRows(page, *region);
    }
}
