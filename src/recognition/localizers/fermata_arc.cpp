// The arc of a fermata is no slur: a short arc with a dot in the middle of
// its bowl, clear of the stroke, is left to the marks of its chord.

#include "recognition/localizers/line_symbols.h"

#include "recognition/symbols/run_reads.h"

#include <algorithm>
#include <cstdlib>

namespace
{

// A fermata's arc is at most 3.5 line spacings wide (factor of S).
constexpr double kFermataWidth = 3.5;
// Its dot is looked for this far either side of the arc's middle (share of S).
constexpr double kDotReach = 0.5;
// The dot is between 0.25 and 0.8 line spacings high and wide (shares of S).
constexpr double kDotLeast = 0.25;
constexpr double kDotMost = 0.8;
// The dot lies at most half a line spacing beyond the tips' height (share of S).
constexpr double kBeyondTips = 0.5;

} // namespace

bool CLineSymbolSet::IsFermataArc(const CLineSymbol& c) const
{
    const int s = Units().S;
    if (s <= 0 || c.m_right.x - c.m_left.x > kFermataWidth * s)
        return false;
    const bool cup = c.m_bOpensUpwards != 0;
    // Walking from the stroke towards the tips, into the bowl.
    const int step = cup ? -1 : 1;
    const int stroke = cup ? c.m_rect.bottom : c.m_rect.top;
    const int tips = cup ? std::min(c.m_left.y, c.m_right.y) : std::max(c.m_left.y, c.m_right.y);
    const int mid = (c.m_left.x + c.m_right.x) / 2;
    // Up the arc's middle columns, past its stroke, to the dot and past it.
    const LRect middleColumns{mid - 1, 0, mid + 2, 0};
    const int inside = PastCurveStroke(middleColumns, stroke, step);
    if (inside < 0)
        return false;
    const int limit = std::abs(tips - inside) + static_cast<int>(kBeyondTips * s);
    int y = inside;
    int k = 0;
    while (k < limit && !RowHasInk(Page(), middleColumns.left, middleColumns.right, y)) {
        y += step;
        ++k;
    }
    const int first = y;
    while (k < limit && RowHasInk(Page(), middleColumns.left, middleColumns.right, y)) {
        y += step;
        ++k;
    }
    if (k >= limit || y == first)
        return false;
    // The dot: as high as wide, within the arc's middle, white again
    // before the limit.
    const int height = std::abs(y - first);
    if (height < kDotLeast * s || height > kDotMost * s)
        return false;
    const int reach = static_cast<int>(kDotReach * s);
    const PageRun run = RowRunAt(Page(), mid, (first + y - step) / 2);
    return run.black && run.Width() >= kDotLeast * s && run.Width() <= kDotMost * s && run.start > mid - reach &&
           run.end <= mid + reach;
}
