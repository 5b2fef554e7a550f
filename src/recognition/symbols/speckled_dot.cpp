#include "recognition/symbols/speckled_dot.h"

#include "recognition/symbols/dot_finder.h"
#include "recognition/symbols/run_reads.h"

#include <algorithm>

namespace
{

// Round: neither side twice the other, as the dot finder holds a dot.
constexpr int kSpeckledDotAspect = 2;

// The black run through (x, y) along its row (`alongRow`) or its column,
// carried across white gaps of at most kSpeckledDotGap pixels with ink
// beyond them, and no longer than `most` once carried (a longer run is
// returned as soon as it passes `most`).
PageRun CarriedRun(const CRecognitionPage& page, int x, int y, bool alongRow, int most)
{
    const auto at = [&](int p) { return alongRow ? RowRunAt(page, p, y) : ColumnRunAt(page, x, p); };
    const int size = alongRow ? page.Width() : page.Height();
    PageRun run = at(alongRow ? x : y);
    if (!run.black)
        return run;
    while (run.Width() <= most && run.start > 0) {
        const PageRun gap = at(run.start - 1);
        if (gap.black || gap.Width() > kSpeckledDotGap || gap.start <= 0)
            break;
        run.start = at(gap.start - 1).start;
    }
    while (run.Width() <= most && run.end < size) {
        const PageRun gap = at(run.end);
        if (gap.black || gap.Width() > kSpeckledDotGap || gap.end >= size)
            break;
        run.end = at(gap.end).end;
    }
    return run;
}

// The black pixels of [left, right) x [top, bottom).
int InkOf(const CRecognitionPage& page, const SRect& box)
{
    int ink = 0;
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right;) {
            const PageRun r = RowRunAt(page, x, y);
            const int to = std::min<int>(r.end, box.right);
            if (r.black)
                ink += to - x;
            x = std::max(x + 1, to);
        }
    return ink;
}

} // namespace

bool FindSpeckledDot(const CRecognitionPage& page, const SRect& window, int x, int w, SRect& dot)
{
    const int least = std::max(1, w / kSpeckledDotSmallestDivisor);
    const int most = kSpeckledDotLargestNumerator * w / kSpeckledDotLargestDenominator;
    const auto inRange = [&](const PageRun& r) { return r.black && r.Width() >= least && r.Width() <= most; };
    if (x < 0 || x >= page.Width())
        return false;
    for (int y = std::max<int>(window.top, 0); y < std::min<int>(window.bottom, page.Height());) {
        const PageRun column = CarriedRun(page, x, y, false, most);
        y = std::max(y + 1, column.end);
        if (!inRange(column))
            continue;
        // The row through the column's middle, then the column through
        // that row's middle: the box of a round dot.
        const int middleRow = (column.start + column.end) / 2;
        const PageRun row = CarriedRun(page, x, middleRow, true, most);
        if (!inRange(row))
            continue;
        const PageRun middle = CarriedRun(page, (row.start + row.end) / 2, middleRow, false, most);
        if (!inRange(middle))
            continue;
        const int width = row.Width();
        const int height = middle.Width();
        if (std::max(width, height) >= kSpeckledDotAspect * std::min(width, height))
            continue;
        SRect box{};
        SetSRect(box, row.start, middle.start, row.end, middle.end);
        if (InkOf(page, box) < kSpeckledDotFill * width * height || !DotStandsAlone(page, box, kSpeckledDotRing))
            continue;
        dot = box;
        return true;
    }
    return false;
}
