// Tracing one beam from a stem: the edge of the beam followed column by
// column, the stack of lines under it counted, and its slope fitted.

#include "recognition/symbols/loc_beam.h"

#include "recognition/pages/page/recognition_page.h"
#include "recognition/pages/page/staff_table.h"
#include "recognition/pages/runs/profile_fits.h"
#include "recognition/symbols/beam_edge_memo.h"
#include "recognition/symbols/loc_stave_params.h"
#include "recognition/symbols/rounding.h"
#include "recognition/symbols/run_reads.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace
{

// Black runs thinner than the staff line skipped per column: at most this many.
constexpr int kMaxThinSkips = 2;
// A trace shorter than H / 3 columns is no beam.
constexpr int kMinTraceDivisor = 3;
// A trace longer than H / 2 columns measures the stave's beam thickness.
constexpr int kThicknessTraceDivisor = 2;
// A line count holds when more than this many columns show it.
constexpr int kMinCountColumns = 4;
// The third miss in a row cuts the profile.
constexpr int kMissesInARow = 3;
// More misses than columns / 16 fail the count.
constexpr int kMissDivisor = 16;
// The sliver measure of the stack count, at most 4 pixels.
constexpr int kMaxSliver = 4;
// A white gap of at most this many rows under a thin run is bridged.
constexpr int kBridgedGap = 2;
// A white gap of at most this many rows inside a stack at least a sliver
// high is a speckle of a scanned or noisy print, and the stack goes on past
// it; at most this many such gaps a column. (Only a sliver's gap was
// bridged: one speckle cut a beam's column short, a dozen made misses
// enough to fail the count, and noisy pages lost nine beams in ten.) At
// the edge a speckle is also at most this many columns wide: the white
// sliver between a staff line and a beam runs on along them.
constexpr int kSpeckleGap = 2;
constexpr int kSpeckleBridges = 4;
// Profiles of at most 16 columns get no slope.
constexpr int kMinFittedColumns = 16;
// Columns of one segment fit.
constexpr int kSegmentColumns = 5;
// The first segment starts at column 2, the walk at column 4, every 2 columns.
constexpr int kFirstSegment = 2;
constexpr int kWalkStart = 4;
constexpr int kWalkStride = 2;
// Segments start no later than 10 columns before the profile's end.
constexpr int kWalkEndMargin = 10;
// A segment's slope may differ from the others' by at most 1.0 (dy/dx).
constexpr double kSegmentSlopeSpread = 1.0;
// The third rejected segment in a row ends the walk ...
constexpr int kRejectionsInARow = 3;
// ... and the profile is usable to 8 columns past its start.
constexpr int kRejectedSegmentReach = 8;
// The end is trimmed over at most 5 columns.
constexpr int kTrimColumns = 5;

// The limits of the edge walk of one stave.
struct EdgeLimits {
    int jump; // the edge moves at most half a line spacing a column
    int thin; // black runs thinner than this are staff lines or the like
};

// The edge moves at most H / 8 rows (half a line spacing) a column; black
// runs thinner than 3/10 of the staff's line thickness value, H / 16 or
// half the beam thickness are passed over.
EdgeLimits LimitsOf(const CLocStaveParams& params)
{
    const int h = params.m_nStaffHeight;
    const int a = params.m_pStaff->strokeBase;
    const int t = params.m_nBeamThickness;
    return {(h + 4) / 8, std::max({(3 * a + 5) / 10, (h + 8) / 16, (t + 1) / 2})};
}

// The columns of a trace in its direction: stepped along from left to
// right, looked up one by one from right to left. Each column's reads
// start where the last column's ended (Follow): a beam's edge lies among
// the same runs from column to column.
class TraceColumns
{
public:
    TraceColumns(const CRecognitionPage& page, int dx) : m_page(page), m_walk(page), m_nDx(dx) {}
    ColumnRuns At(int x)
    {
        const std::int32_t offset = m_page.ColumnRuns().RecordOffset(x);
        if (offset >= 0)
            return {m_page, m_page.ColumnRuns().Base() + offset, m_nHint};
        return {m_page, m_nDx > 0 ? m_walk.At(x) : ColumnRecord(m_page, x, PageColumnRuns(m_page)),
                m_nHint};
    }
    void Follow(const ColumnRuns& column) { m_nHint = column.Hint(); }

private:
    const CRecognitionPage& m_page;
    ColumnRecordWalk m_walk;
    int m_nDx;
    int m_nHint = -1;
};

// Whether the thin black `run` of column x goes on as a stack past a
// speckle: beyond it, away from the edge, a white gap of at most
// kSpeckleGap rows and as few columns (a sliver between a staff line and a
// beam runs on along them), then black that makes the two at least `thin`
// high together.
bool SpeckledStack(const CRecognitionPage& page, const ColumnRuns& column, int x, const PageRun& run,
                   bool downward, int thin)
{
    const PageRun gap = column.At(downward ? run.end : run.start - 1);
    if (gap.black || gap.Width() > kSpeckleGap || gap.Width() == 0)
        return false;
    if (RowRunAt(page, x, (gap.start + gap.end) / 2).Width() > kSpeckleGap)
        return false;
    const PageRun next = column.At(downward ? gap.end : gap.start - 1);
    return next.black && run.Width() + next.Width() >= thin;
}

// The first black row of the stack at a column, starting from row y of the
// previous edge: below it (downward) or above it; thin runs are passed over.
// The page's height (or -1) when the walk leaves the page. `run` takes the
// run read last: the one the edge lies in, when there is an edge.
int FindEdge(const CRecognitionPage& page, const ColumnRuns& column, int x, int y, bool downward, int thin,
             PageRun& run)
{
    const int height = page.Height();
    run = column.At(y);
    for (int skips = 0;; ++skips) {
        if (!run.black) {
            if (downward ? run.end >= height : run.start <= 0)
                return downward ? height : -1;
            run = column.At(downward ? run.end : run.start - 1);
        }
        if (run.Width() >= thin || skips >= kMaxThinSkips || SpeckledStack(page, column, x, run, downward, thin))
            return downward ? run.start : run.end - 1;
        if (downward ? run.end >= height : run.start <= 0)
            return downward ? height : -1;
        run = column.At(downward ? run.end : run.start - 1);
    }
}

// The height of the stack of lines from `edge` at column x, away from the
// edge: its black run `run` (the column's run at the edge, as FindEdge
// found it), carried across speckles, or across a gap of at most 2 rows
// when the run is thinner than `thinRun`. -1 when the edge pixel is white.
int StackHeight(const ColumnRuns& column, const PageRun& run, int edge, bool downward, int thinRun)
{
    if (!run.black)
        return -1;
    int far = downward ? run.end : run.start - 1; // first row past the run
    int h = downward ? far - edge : edge - far;
    for (int k = 0; k < kSpeckleBridges && h >= thinRun; ++k) {
        const PageRun gap = column.At(far);
        if (gap.black || gap.Width() > kSpeckleGap)
            break;
        const int beyond = downward ? gap.end : gap.start - 1;
        const PageRun next = column.At(beyond);
        if (!next.black)
            break;
        far = downward ? next.end : next.start - 1;
        h = downward ? far - edge : edge - far;
    }
    if (h < thinRun) {
        const PageRun gap = column.At(far);
        if (!gap.black && gap.Width() <= kBridgedGap) {
            const int beyond = downward ? gap.end : gap.start - 1;
            const PageRun next = column.At(beyond);
            if (next.black && next.Width() > 0) {
                far = downward ? next.end : next.start - 1;
                h = downward ? far - edge : edge - far;
            }
        }
    }
    return h;
}

} // namespace

CBeamStackTally::CBeamStackTally(const CLocStaveParams& params)
{
    const int a = params.m_pStaff->strokeBase;
    const int b = params.m_pStaff->LineSpacing;
    m_nThickness = params.m_nBeamThickness;
    // d: a fifth of the line thickness value, at most 4 pixels; a stack is
    // at least 9/5 d and 2/5 of a line spacing high; a run under 3/2 d at
    // the edge is a sliver, carried across a gap.
    const int d = std::min((a + 3) / 5, kMaxSliver);
    m_nMinHeight = std::max((9 * d + 3) / 5, (2 * b + 3) / 5);
    m_nThinRun = (3 * d + 1) / 2;
    const int t = m_nThickness;
    m_nOneLineBelowT = t - t / 3 - 1;
    m_nTwoLines = 2 * t - t / 2;
    m_nThreeLines = 3 * t - t / 2;
}

bool CBeamStackTally::Add(int column, int h)
{
    if (h < 0) {
        m_bFailed = true;
        return false;
    }
    // k = (h + t/3 + 1) / t below t, else (h + t/2) / t, which above 2
    // becomes (3t + 4h) / (5t). Most columns count one or two lines, told
    // by h against the bounds of those quotients, so that a column costs
    // no division.
    const int t = m_nThickness;
    int k = 0;
    if (h >= m_nMinHeight) {
        if (h < t)
            k = h >= m_nOneLineBelowT ? 1 : 0;
        else if (h < m_nTwoLines)
            k = 1;
        else if (h < m_nThreeLines)
            k = 2;
        else
            k = (3 * t + 4 * h) / (5 * t);
    }
    if (k >= 1) {
        m_nInARow = 0;
        if (k <= kMaxLines) {
            ++m_aColumns[static_cast<std::size_t>(k)];
            m_aHeights[static_cast<std::size_t>(k)] += h;
        }
        return true;
    }
    ++m_nMisses;
    if (++m_nInARow == kMissesInARow) {
        m_nMisses -= kMissesInARow - 1;
        m_nCut = column + 1;
        return false;
    }
    return true;
}

int CLocBeam::TraceEdge(const CRecognitionPage& page, int x, int y, int dx, bool downward,
                        const CLocStaveParams& params, std::int16_t* profile, CBeamStackTally& tally,
                        CBeamEdgeMemo& memo)
{
    const EdgeLimits limits = LimitsOf(params);
    memo.ReadWith(page.Width(), limits.thin, tally.ThinRun());
    const PageRun first = ColumnRunAt(page, x, y);
    if (!first.black) {
        const bool above = first.start > 0;
        const bool below = first.end < page.Height();
        if (!above && !below)
            return 0;
        const int up = first.start - 1;
        const int down = first.end;
        y = !above ? down : !below ? up : (down - y <= y - up ? down : up);
    }
    int n = 0;
    profile[n++] = static_cast<std::int16_t>(y);
    TraceColumns columns(page, dx);
    for (x += dx; x >= 0 && x < page.Width(); x += dx) {
        // A column another walk came into from the same row gives the same
        // edge and stack: its answer is taken, the page is not read.
        const int from = profile[n - 1];
        CBeamEdgeMemo::Column& kept = memo.At(x, from, dx, downward);
        ColumnRuns column(page, nullptr);
        PageRun run;
        const auto read = [&] {
            column = columns.At(x);
            const int edge = FindEdge(page, column, x, from, downward, limits.thin, run);
            columns.Follow(column);
            return edge;
        };
        bool readHere = false;
        if (kept.from != from) {
            const int found = read();
            kept = {static_cast<std::int16_t>(from), static_cast<std::int16_t>(found),
                    CBeamEdgeMemo::kUnmeasured};
            readHere = true;
        }
        const int edge = kept.edge;
        if (edge < 0 || edge >= page.Height())
            break;
        if (std::abs(edge - from) > limits.jump)
            break;
        if (n >= 2 && std::abs(edge - (2 * from - profile[n - 2])) > limits.jump)
            break;
        if (kept.height == CBeamEdgeMemo::kUnmeasured) {
            // The stack is read from the column the edge was found in, from
            // the run the edge lies in.
            if (!readHere)
                read();
            const int height = StackHeight(column, run, edge, downward, tally.ThinRun());
            kept.height = static_cast<std::int16_t>(height);
        }
        profile[n] = static_cast<std::int16_t>(edge);
        const bool goOn = tally.Add(n, kept.height);
        ++n;
        if (!goOn)
            break;
    }
    return n;
}

int CLocBeam::CountBeams(const CBeamStackTally& tally, int n)
{
    if (tally.Failed())
        return 0;
    const int kept = tally.Cut() != 0 ? tally.Cut() : n;
    if (tally.Misses() > kept / kMissDivisor)
        return 0;
    for (int k = 1; k <= CBeamStackTally::kMaxLines; ++k) {
        const int columns = tally.Columns(k);
        if (columns > kMinCountColumns) {
            m_nCount = k;
            m_nStep = (tally.Heights(k) + columns / 2) / columns / k;
            return kept;
        }
    }
    return 0;
}

int CLocBeam::FitSlope(const std::int16_t* profile, int n, int dx, const CLocStaveParams& params)
{
    m_dSlope = 0.0;
    m_dOffset = 0.0;
    if (n <= kMinFittedColumns)
        return n;
    const auto columnX = [&](int i) { return m_x0 + i * dx; };
    double first = 0;
    double offset = 0;
    FitLineOneApart(columnX(kFirstSegment), dx, kSegmentColumns, profile + kFirstSegment, first, offset);
    double slopeSum = first;
    double offsetSum = offset;
    int accepted = 1;
    double smallest = first;
    double largest = first;
    int rejections = 0;
    int usable = n;
    for (int start = kWalkStart; start <= n - kWalkEndMargin; start += kWalkStride) {
        double slope = 0;
        FitLineOneApart(columnX(start), dx, kSegmentColumns, profile + start, slope, offset);
        const bool agrees = std::fabs(slope - first) <= kSegmentSlopeSpread &&
                            std::fabs(slope - smallest) <= kSegmentSlopeSpread &&
                            std::fabs(slope - largest) <= kSegmentSlopeSpread;
        if (agrees) {
            slopeSum += slope;
            offsetSum += offset;
            ++accepted;
            smallest = std::min(smallest, slope);
            largest = std::max(largest, slope);
            rejections = 0;
            continue;
        }
        if (++rejections == kRejectionsInARow) {
            usable = std::min(n, start + kRejectedSegmentReach);
            break;
        }
    }
    m_dSlope = slopeSum / accepted;
    m_dOffset = offsetSum / accepted;
    // The last column lies within half a beam thickness of the fitted line.
    const int tolerance = (params.m_nBeamThickness + 1) / 2;
    for (int c = usable - 1; c >= usable - kTrimColumns && c > kFirstSegment; --c) {
        const int predicted = profile[kFirstSegment] + RoundHalfUp((c - kFirstSegment) * m_dSlope * dx);
        if (std::abs(profile[c] - predicted) <= tolerance)
            return c + 1;
    }
    return usable - kTrimColumns;
}

int CLocBeam::Trace(const CRecognitionPage& page, int x0, int y0, int xLimit, int yLimit,
                    CLocStaveParams& params, CBeamEdgeMemo& memo)
{
    Reset();
    m_x0 = x0;
    m_y0 = y0;
    const int dx = x0 < xLimit ? 1 : -1;
    const bool downward = y0 < yLimit;
    const int minColumns = params.m_nStaffHeight / kMinTraceDivisor;
    std::int16_t* profile = params.GetTrBuf(4);
    // No line thickness, no count: the stacks cannot be measured.
    if (params.m_nBeamThickness <= 0)
        return 0;
    CBeamStackTally tally(params);
    // A walk that the tally stopped has columns enough exactly when the
    // count keeps enough of them, so the count decides it.
    int n = TraceEdge(page, x0, y0, dx, downward, params, profile, tally, memo);
    if (tally.Cut() == 0 && !tally.Failed() && n < minColumns)
        return 0;
    n = CountBeams(tally, n);
    if (n == 0 || n < minColumns)
        return 0;
    n = FitSlope(profile, n, dx, params);
    if (n < minColumns || n < 1)
        return 0;
    if (n > params.m_nStaffHeight / kThicknessTraceDivisor)
        params.AddBeamThickness(m_nStep, m_nCount);
    m_x1 = x0 + (n - 1) * dx;
    m_y1 = (RoundHalfUp((n - 1) * m_dSlope * dx) + profile[n - 1] + m_y0 + 1) / 2;
    if (!downward)
        m_nStep = -m_nStep;
    m_bValid = 1;
    return 1;
}
