// The end tracers of curves: from the run at a curve's highest (arch) or
// lowest (cup) point, row by row away from it, keeping to the curve's
// outer edge; and the refiners that place an end where the curve meets a
// note head or a stem.

#include "recognition/localizers/line_symbols.h"

#include "recognition/symbols/run_reads.h"

#include <cstdlib>

namespace
{

// An edge that moves less than 2 pixels from the last row keeps the row still (pixels).
constexpr int kStillMove = 2;
// A still stretch longer than T / 2 rows is a vertical stroke (divisor of T).
constexpr int kStillDivisor = 2;
// A run more than twice as wide as the last one met a head or stem (factor).
constexpr int kDoubling = 2;
// Outside tracers cross a white gap reaching at most 3 pixels inwards (pixels).
constexpr int kOutsideGap = 3;
// Outside tracers stop at a run wider than 3 U near the band's edge (factor of U).
constexpr int kOutsideWideRun = 3;
// The doubling rule holds near the band's edge within 2 pixels (pixels).
constexpr int kBandEdgeNear = 2;
// ... or while the last run is narrower than U upwards, 1.5 U downwards (factors of U).
constexpr double kDoublingUp = 1.0;
constexpr double kDoublingDown = 1.5;
// A refined end lies at least 2 rows and 2 columns beyond the last run (pixels).
constexpr int kRefineBeyond = 2;
// An outside trace is handed on past a head at most this often (times).
constexpr int kMaxContinuations = 4;
// A white gap this narrow inside a row of the stroke, on the side away
// from the end being traced, is a scanner's notch (pixels): it cut one
// row's run short, and the next row, twice as wide, was taken for a note
// head met.
constexpr int kNotchWidth = 1;
// A refined end on a staff line is carried across it when the line is at
// most this many of its thicknesses (C / 5) plus 2 pixels thick there: a
// slur that runs into the staff goes on below (above) the line.
constexpr int kLineCrossThicknesses = 2;
constexpr int kLineCrossSlack = 2;

struct TraceRun {
    int start = 0;
    int end = 0; // exclusive
    int Width() const { return end - start; }
};

// The black run r of row y carried across notches on its inner side (the
// right for a left end, the left for a right end); the outer side, which
// places the end, stays as read.
PageRun BridgeInnerNotches(const CRecognitionPage& page, PageRun r, int y, bool left)
{
    if (left) {
        while (r.end < page.Width()) {
            const PageRun gap = RowRunAt(page, r.end, y);
            if (gap.black || gap.Width() > kNotchWidth || gap.end >= page.Width())
                break;
            r.end = RowRunAt(page, gap.end, y).end;
        }
    } else {
        while (r.start > 0) {
            const PageRun gap = RowRunAt(page, r.start - 1, y);
            if (gap.black || gap.Width() > kNotchWidth || gap.start <= 0)
                break;
            r.start = RowRunAt(page, gap.start - 1, y).start;
        }
    }
    return r;
}

} // namespace

bool CLineSymbolSet::RefineEnd(int b, int s, int e, int startX, bool left, bool down, bool skipStartX,
                               LinePoint& end) const
{
    const CRecognitionPage& page = Page();
    const int m = (s + e) / 2;
    const int dy = down ? 1 : -1;
    // Step 2: the column where the stroke continues behind row b.
    int found = -1;
    int g = 0;
    if (left) {
        for (int x = e - 1; x >= m; --x) {
            const PageRun column = ColumnRunAt(page, x, b);
            if (!column.black)
                continue;
            const bool behind = down ? column.start != b : column.end - 1 != b;
            if (behind) {
                found = x;
                g = down ? column.start : column.end - 1;
                break;
            }
        }
    } else {
        for (int x = s; x <= m; ++x) {
            const PageRun column = ColumnRunAt(page, x, b);
            if (!column.black)
                continue;
            const bool behind = down ? column.start != b : column.end - 1 != b;
            if (behind) {
                found = x;
                g = down ? column.start : column.end - 1;
                break;
            }
        }
    }
    if (found < 0)
        return false;
    const PageRun atG = RowRunAt(page, found, g);
    int l = (atG.start + atG.end - 1) / 2;
    if (!skipStartX) {
        const bool beyond = left ? startX < l : startX > l;
        if (beyond && RowRunAt(page, startX, g).black)
            l = startX;
    }
    // A line through two points of one column has no slope: the end stays.
    if (m == l)
        return false;
    // Step 3: outwards from m along the line through (l, g) and (m, b).
    const double slope = static_cast<double>(b - g) / (m - l);
    const int step = left ? -1 : 1;
    LinePoint last{-1, -1};
    for (int x = m + step; x >= 0 && x < page.Width(); x += step) {
        const int y = g + static_cast<int>(slope * (x - l));
        if (y < 0 || y >= page.Height())
            break;
        const PageRun r = RowRunAt(page, x, y);
        if (!r.black || r.Width() <= 0)
            break;
        last = {x, y};
    }
    if (last.x < 0)
        return false;
    // Step 4: far enough beyond the last thin run.
    const bool rowsBeyond = (last.y - b) * dy >= kRefineBeyond;
    const bool colsBeyond = (last.x - m) * step >= kRefineBeyond;
    if (!rowsBeyond || !colsBeyond)
        return false;
    end = last;
    return true;
}

bool CLineSymbolSet::CrossStaffLine(LinePoint& at, bool left, bool down) const
{
    const CRecognitionPage& page = Page();
    const LineUnits& u = Units();
    const PageRun line = ColumnRunAt(page, at.x, at.y);
    if (!line.black || line.Width() > kLineCrossThicknesses * u.C / 5 + kLineCrossSlack)
        return false;
    const int y = down ? line.end : line.start - 1;
    if (y < 0 || y >= page.Height())
        return false;
    // The stroke beyond the line, at the end's column or as far outwards as
    // an outside trace crosses a gap.
    const int step = left ? -1 : 1;
    for (int k = 0, x = at.x; k <= kOutsideGap && x >= 0 && x < page.Width(); ++k, x += step) {
        const PageRun r = RowRunAt(page, x, y);
        if (r.black && r.Width() < u.U) {
            at = {x, y};
            return true;
        }
    }
    return false;
}

bool CLineSymbolSet::TraceEnd(LinePoint start, LinePoint& end, bool left, bool down, bool outside) const
{
    const CRecognitionPage& page = Page();
    const LineUnits& u = Units();
    const int dy = down ? 1 : -1;
    int bandLow = 0;
    int bandHigh = page.Height();
    if (outside)
        GetBand(start.x, start.y, bandLow, bandHigh);
    const int bandEdge = down ? bandHigh : bandLow;
    // Distance of a row from the band's edge, negative beyond it.
    auto toEdge = [&](int y) { return down ? bandEdge - y : y - bandEdge; };
    const double doublingLimit = (down ? kDoublingDown : kDoublingUp) * u.U;

    if (!RowRunAt(page, start.x, start.y).black)
        return false;
    end = start;
    bool skipStartX = false;
    LinePoint from = start;
    for (int continuation = 0; continuation <= kMaxContinuations; ++continuation) {
        int probe = from.x;
        TraceRun previous{};
        bool first = true;
        int stretchRows = 0;
        int rememberedStart = 0;
        int rememberedEnd = 0;
        int stretchRow = from.y;
        bool handOn = false;
        for (int y = from.y; y >= 0 && y < page.Height(); y += dy) {
            PageRun r = RowRunAt(page, probe, y);
            if (!r.black) {
                if (!outside)
                    return true;
                // Crossed when the gap reaches at most 3 pixels inwards.
                const int inwards = left ? r.end - probe : probe - r.start + 1;
                if (inwards > kOutsideGap || (left ? r.end >= page.Width() : r.start <= 0))
                    return true;
                r = RowRunAt(page, left ? r.end : r.start - 1, y);
                if (!r.black || r.Width() <= 0)
                    return true;
            }
            r = BridgeInnerNotches(page, r, y, left);
            const TraceRun run{r.start, r.end};
            if (!first) {
                if (outside && run.Width() > kOutsideWideRun * u.U && toEdge(y) <= u.C / 5) {
                    LinePoint refined = end;
                    if (RefineEnd(y - dy, previous.start, previous.end, start.x, left, down, skipStartX, refined)) {
                        end = refined;
                        handOn = RowRunAt(page, end.x, end.y).Width() < u.U || CrossStaffLine(end, left, down);
                    }
                    break;
                }
                const bool doublingHolds =
                    !outside || previous.Width() < doublingLimit || std::abs(toEdge(y)) <= kBandEdgeNear;
                if (doublingHolds && run.Width() > kDoubling * previous.Width()) {
                    LinePoint refined = end;
                    if (RefineEnd(y - dy, previous.start, previous.end, start.x, left, down, skipStartX, refined)) {
                        const int width = RowRunAt(page, refined.x, refined.y).Width();
                        if (outside || width < u.U) {
                            end = refined;
                            handOn = outside && width < u.U;
                        }
                    }
                    break;
                }
            }
            const TraceRun against = first ? run : previous;
            const bool still = std::abs(run.start - against.start) < kStillMove ||
                               std::abs(run.end - against.end) < kStillMove;
            if (still) {
                const bool fresh = first || (std::abs(run.start - rememberedStart) >= kStillMove &&
                                             std::abs(run.end - rememberedEnd) >= kStillMove);
                if (fresh) {
                    rememberedStart = against.start;
                    rememberedEnd = against.end;
                    stretchRows = 1;
                    stretchRow = y;
                } else if (++stretchRows > u.T / kStillDivisor) {
                    end = {left ? rememberedStart : rememberedEnd - 1, stretchRow};
                    return true;
                }
            }
            end = {left ? run.start : run.end - 1, y};
            probe = end.x;
            previous = run;
            first = false;
        }
        if (!handOn)
            return true;
        from = end;
        skipStartX = true;
    }
    return true;
}
