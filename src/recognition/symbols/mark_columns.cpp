#include "recognition/symbols/mark_columns.h"

#include "recognition/pages/page/recognition_page.h"
#include "recognition/symbols/run_reads.h"

#include <algorithm>
#include <cstdlib>

namespace
{

struct Window {
    int left, top, right, bottom;
};

// The window clipped to the page; false when nothing of it is left.
bool ClipToPage(const CRecognitionPage& page, Window& w)
{
    w.left = std::max(w.left, 0);
    w.top = std::max(w.top, 0);
    w.right = std::min(w.right, page.Width());
    w.bottom = std::min(w.bottom, page.Height());
    return w.left < w.right && w.top < w.bottom;
}

// A dot in the window: a black row run minDot..maxDot wide whose column
// through its middle is as tall, with white rows just above and below it.
// Beyond that column's ends the dot's rounded rim may go on a row or two
// off the middle column (a scanned dot's top row, narrower than the
// smallest dot, beside it): rows whose ink lies within the run's columns
// belong to the dot, as long as it stays at most maxDot high. Its box
// (right and bottom exclusive); false when none.
bool FindIsolatedDot(const CRecognitionPage& page, const Window& w, int minDot, int maxDot, SRect& dot)
{
    for (int y = w.top; y < w.bottom; ++y)
        for (int x = w.left; x < w.right;) {
            const PageRun run = RowRunAt(page, x, y);
            x = std::max(run.end, x + 1);
            if (!run.black || run.Width() < minDot || run.Width() > maxDot)
                continue;
            const int middle = (run.start + run.end) / 2;
            const PageRun column = ColumnRunAt(page, middle, y);
            if (column.Width() < minDot || column.Width() > maxDot)
                continue;
            const auto whiteRow = [&](int row) {
                if (row < 0 || row >= page.Height())
                    return true;
                const PageRun r = RowRunAt(page, std::max(run.start - 1, 0), row);
                return !r.black && r.end >= std::min(run.end + 1, page.Width());
            };
            const auto rimRow = [&](int row) {
                if (row < 0 || row >= page.Height() || run.start == 0 || run.end >= page.Width())
                    return false;
                const PageRun before = RowRunAt(page, run.start - 1, row);
                return !before.black && before.end < run.end && !RowRunAt(page, run.end, row).black;
            };
            int top = column.start;
            int bottom = column.end;
            while (bottom - top < maxDot && rimRow(top - 1))
                --top;
            while (bottom - top < maxDot && rimRow(bottom))
                ++bottom;
            if (!whiteRow(top - 1) || !whiteRow(bottom))
                continue;
            dot = {static_cast<std::int16_t>(run.start), static_cast<std::int16_t>(top),
                   static_cast<std::int16_t>(run.end), static_cast<std::int16_t>(bottom)};
            return true;
        }
    return false;
}

// The crest of the arc over (step -1) or under (step 1) the dot: the first
// black row run through the dot's middle column within `reach` rows beyond
// it that is at least `minWidth` wide. Its run and row; false when none.
bool FindCrest(const CRecognitionPage& page, const SRect& dot, int step, int reach, int minWidth, PageRun& crest,
               int& row)
{
    const int x = (dot.left + dot.right) / 2;
    const int from = step < 0 ? dot.top - 1 : dot.bottom;
    for (int k = 0; k < reach; ++k) {
        const int y = from + step * k;
        if (y < 0 || y >= page.Height())
            return false;
        const PageRun run = RowRunAt(page, x, y);
        if (run.black && run.Width() >= minWidth) {
            crest = run;
            row = y;
            return true;
        }
    }
    return false;
}

} // namespace

int TestMarkColumns(const CRecognitionPage& page, const SRect& rest, int spacing, int width, int topLine,
                    int bottomLine, SRect& found)
{
    const int reach = static_cast<int>(kMarkReachSpacings * spacing);
    const int margin = kMarkColumnHalfWidths * width / 2;
    const int minDot = std::max(1, static_cast<int>(kMarkDotMinSpacings * spacing));
    const int maxDot = static_cast<int>(kMarkDotMaxSpacings * spacing);
    const int crestReach = static_cast<int>(kMarkCrestReachSpacings * spacing);

    const int above = std::min<int>(rest.top, topLine);
    const int below = std::max<int>(rest.bottom, bottomLine);
    struct Side {
        Window window;
        int step;
        int result;
    };
    for (const Side& side : {Side{{rest.left - margin, above - reach, rest.right + margin, above}, -1, kMarkFermataAbove},
                             Side{{rest.left - margin, below + 1, rest.right + margin, below + 1 + reach}, 1,
                                  kMarkFermataBelow}}) {
        Window w = side.window;
        if (!ClipToPage(page, w))
            continue;
        SRect dot{};
        if (!FindIsolatedDot(page, w, minDot, maxDot, dot))
            continue;
        PageRun crest;
        int row = 0;
        const int minCrest = static_cast<int>(kMarkCrestWidthOfDot * (dot.right - dot.left));
        if (!FindCrest(page, dot, side.step, crestReach, minCrest, crest, row))
            continue;
        // Twice the distance of the middles, against twice the allowance.
        const int off = std::abs((dot.left + dot.right) - (crest.start + crest.end));
        if (off > 2 * kMarkDotOffCrestMost * crest.Width())
            continue;
        found = {static_cast<std::int16_t>(std::min<int>(dot.left, crest.start)),
                 static_cast<std::int16_t>(std::min<int>(dot.top, row)),
                 static_cast<std::int16_t>(std::max<int>(dot.right, crest.end)),
                 static_cast<std::int16_t>(std::max<int>(dot.bottom, row + 1))};
        return side.result;
    }
    return 0;
}
