// The hollow-head test: seven features of the head rectangle scored by
// trapezoid memberships; the first four (size, ink, balance, closed rows)
// decide early, then the hole inside the head is followed column by column
// for its cover and the shape of its upper and lower rim.

#include "recognition/symbols/loc_note.h"

#include "recognition/pages/runs/run_lookup.h"
#include "recognition/symbols/fuzzy_membership.h"
#include "recognition/symbols/head_shape.h"
#include "recognition/symbols/loc_stave_params.h"
#include "recognition/symbols/trial_column_counts.h"
#include "recognition/pages/page/staff_table.h"
#include "recognition/symbols/run_reads.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

namespace
{

// The rim shapes count a point for each column where the hole's edge turns
// toward the head's middle, over the head's height: a wide slanted hole (a
// half note in a space, LilyPond at 300 dpi: 22 columns, 18 rows) counts
// more columns than the head has rows, and such a rim is the clearest
// there is, so the rim shapes have no upper bound (1.0 there rated such a
// hole 0 and lost the head).
constexpr double kRimShapeNoUpperBound = 1.0e9;
// weight, z1, z2, o1, o2 (value and membership filled in).
constexpr std::array<FuzzyFeature, 7> kHollowFeatures{{
    {1.0, 0.66, 1.5, 0.75, 1.25, 0, 0}, // width / Wh
    {1.0, 0.2, 0.9, 0.25, 0.75, 0, 0},  // mean ink per column / height
    {1.0, 0.44, 1.0, 0.66, 1.0, 0, 0},  // balance of the two halves
    {1.0, 0.0, 0.33, 0.0, 0.25, 0, 0},  // open rows / height
    {1.0, 0.33, 1.0, 0.5, 0.95, 0, 0},  // hole cover / width
    // upper and lower rim shape / height
    {1.0, 0.1, kRimShapeNoUpperBound, 0.25, kRimShapeNoUpperBound, 0, 0},
    {1.0, 0.1, kRimShapeNoUpperBound, 0.25, kRimShapeNoUpperBound, 0, 0},
}};
// The first four features below this reject the head.
constexpr double kHollowEarlyFloor = 0.75;
// All seven above this accept it.
constexpr double kHollowAccept = 0.9;
// The ink of a staff line through the head, per column: (A + 3) / 10.
constexpr int kHollowLineShareBias = 3;
constexpr int kHollowLineShareDivisor = 10;
// Open rows are probed a fifth of the width in from the stem side.
constexpr int kHollowOpenProbeDivisor = 5;
// The hole walk starts at the fourth column, a quarter height above the bottom.
constexpr int kHollowHoleFirstColumn = 3;
constexpr int kHollowHoleStartDivisor = 4;
// A column's hole counts a half for each end inside the head's rows, within 2.
constexpr int kHollowRimNear = 2;
// On a line the cover is raised by an eighth of the width and capped at 0.95.
constexpr int kHollowLineCoverDivisor = 8;
constexpr double kHollowLineCoverCap = 0.95;
// The last min(max(width / 20, 1), 2) hole columns are judged the other way round.
constexpr int kHollowRimTurnDivisor = 20;
constexpr int kHollowRimTurnMost = 2;
// On a line fewer than 3 falls are made up to 3.
constexpr int kHollowLineFalls = 3;
// A hole edge further than (3 height + 4) / 8 beyond the head costs 1.5.
constexpr double kHollowFarPenalty = 1.5;
// The hole walk climbs a row per missed column at about this line spacing
// (pixels; 300 dpi engravings), a row per two at twice it, and so on.
constexpr int kHollowClimbSpacing = 20;

// The hole of one column: its white run through the walk, and how many of
// its two ends lie inside the head's rows (within 2).
struct HoleColumn {
    bool found = false;
    int top = 0;    // first white row
    int bottom = 0; // row after the last
    int endsInside = 0;
};

// The white run of column `x` just below (`down`) or above the ink run
// `ink`, when it lies inside the head's rows; else `ink` itself.
PageRun WhiteBeyondStartInk(const CRecognitionPage& page, const LRect& head, int x,
                            const PageRun& ink, bool down)
{
    const int beyond = down ? ink.end : ink.start - 1;
    if (beyond < head.top || beyond >= head.bottom)
        return ink;
    const PageRun white = ColumnRunAt(page, x, beyond);
    return !white.black && white.start >= head.top && white.end <= head.bottom ? white : ink;
}

// Whether the ink run `row` of the start row lies within the head's
// columns (within 2), as a rim's does; a beam's runs on past the head.
bool IsRimRow(const PageRun& row, const LRect& head)
{
    return row.start >= head.left - kHollowRimNear && row.end <= head.right + kHollowRimNear;
}

// Walks the columns of `head` from `first` by `step`, starting at row
// `startY` and then at the middle of the hole before (one row higher on a
// miss). A hole is a white run met inside the head's rows. The rise of a
// row per miss is a row per `climb` missed columns: the rule's slope is
// made for a line spacing of about 20 pixels (300 dpi), and at twice that
// a row a column outran a half note's slanted hole, which rises half a row
// a column there, and the walk passed above it and found none. (Holding
// the row until the hole is met found those holes too, but also the white
// a flag, a sharp or a rest's flag heads enclose beside a stem, which the
// steep walk passes over.) Where the first column is ink at `startY`, the
// walk starts in the white just beyond that ink toward the rim the start
// row is near (below it for the walk from the left), when that white lies
// inside the head's rows: a scan's thick rim covers the start row there
// while the slanted hole's end lies below it, and the walk, climbing a row
// a column along the rim's inner edge, which rises as fast, never met the
// hole (piano_scan400-1: a half note a system lost). Only a rim's ink: the
// white between two beams beside a stem, under a beam's row, passed as a
// head's hole (Dichterliebe01-1). On a line (`onLine`), where that ink has
// no white beyond it in its column (the line through the head parts the
// hole into two slivers a few rows tall, and a scan's thick rim at the
// start row is as wide as the climb's steps, so the walk rose over the
// sliver before reaching it: symbols_16_scan400-1), the walk holds its row
// across the start row's ink and climbs only past it; such a held walk
// meets the hole only in white lying inside the head's rows (within 2):
// the trial on the line between two notes a third apart met the white of
// one note's hole running on beyond the trial, and the other walk the
// other's, and the two read as one head on the line (D0392410).
void WalkHole(const CRecognitionPage& page, const LRect& head, int first, int step, int startY, int climb,
              bool onLine, std::vector<HoleColumn>& holes)
{
    int y = startY;
    int misses = 0;
    int holdEnd = first;
    for (int x = first; x >= head.left && x < head.right; x += step) {
        HoleColumn& hole = holes[static_cast<std::size_t>(x - head.left)];
        PageRun run = y >= head.top && y < head.bottom ? ColumnRunAt(page, x, y) : PageRun{};
        if (x == first && run.black) {
            const PageRun row = RowRunAt(page, x, y);
            if (IsRimRow(row, head)) {
                run = WhiteBeyondStartInk(page, head, x, run, step > 0);
                if (onLine && run.black)
                    holdEnd = step > 0 ? row.end : row.start - 1;
            }
        }
        const bool held = holdEnd != first;
        const bool holding = step > 0 ? x < holdEnd : x > holdEnd;
        const bool inside = run.start >= head.top - kHollowRimNear && run.end <= head.bottom + kHollowRimNear;
        if (run.black || run.end <= run.start || (held && !inside)) {
            if (!holding && ++misses % climb == 0)
                --y;
            continue;
        }
        holdEnd = first;
        // The second walk adds the part of the hole beyond the staff line.
        if (!hole.found)
            hole = {true, run.start, run.end, 0};
        hole.top = std::min(hole.top, static_cast<int>(run.start));
        hole.bottom = std::max(hole.bottom, static_cast<int>(run.end));
        hole.endsInside = (hole.top >= head.top - kHollowRimNear ? 1 : 0) +
                          (hole.bottom <= head.bottom + kHollowRimNear ? 1 : 0);
        y = (run.start + run.end) / 2;
    }
}

// The rim score of one hole edge: starting from half (rounded up) the
// columns where the edge moved, +1 for each rise and -1 for each fall, the
// `turn` columns at the end (`turnAtEnd`) or the start judged the other way
// round, so that there a fall counts +1; on a line, where the staff line
// hides the turn, fewer than 3 such falls are made up to 3 (at most the
// edge's columns). Less 1.5 for each column where the edge lies beyond
// `rim` (outward: below it when `outwardDown`) by more than `far`.
double RimScore(const std::vector<int>& edge, bool turnAtEnd, int turn, bool onLine, int rim, bool outwardDown,
                int far)
{
    const int n = static_cast<int>(edge.size());
    int moves = 0;
    int rises = 0;
    int falls = 0;
    int turnedFalls = 0;
    for (int i = 1; i < n; ++i) {
        const int d = edge[i] - edge[i - 1];
        if (d == 0)
            continue;
        ++moves;
        const bool turned = turnAtEnd ? i >= n - turn : i <= turn;
        if (turned && d > 0)
            ++turnedFalls;
        else if (turned || d > 0)
            ++falls;
        else
            ++rises;
    }
    if (onLine && turnedFalls < kHollowLineFalls)
        turnedFalls = std::min(kHollowLineFalls, n);
    double value = (moves + 1) / 2 + rises + turnedFalls - falls;
    for (const int y : edge)
        if ((outwardDown ? y - rim : rim - y) > far)
            value -= kHollowFarPenalty;
    return value;
}

// A head has one hole. A column without hole between two columns with
// hole, inked through the rows where both their holes lie, is a wall
// between two holes: an accidental's stroke with the white of its body on
// one side and of the staff space, or of a head beside it, on the other (a
// natural before a whole note, or left of a stem, read as a hollow head:
// the walk steps over missed columns, so the two parts counted as one
// hole). Only the part whose hole ends lie inside the head most often is
// kept.
void KeepOneHole(const CRecognitionPage& page, const LRect& head, std::vector<HoleColumn>& holes)
{
    const int n = static_cast<int>(holes.size());
    const auto isWall = [&](int before, int c, int after) {
        const HoleColumn& a = holes[static_cast<std::size_t>(before)];
        const HoleColumn& b = holes[static_cast<std::size_t>(after)];
        const int top = std::max(a.top, b.top);
        const int bottom = std::min(a.bottom, b.bottom);
        if (top >= bottom)
            return false;
        const PageRun run = ColumnRunAt(page, head.left + c, top);
        return run.black && run.end >= bottom;
    };
    int bestStart = 0;
    int bestEnd = n;
    int bestCover = -1;
    int start = 0;
    int cover = 0;
    int lastHole = -1;
    for (int c = 0; c < n; ++c) {
        const HoleColumn& hole = holes[static_cast<std::size_t>(c)];
        if (!hole.found)
            continue;
        bool split = false;
        for (int w = lastHole + 1; lastHole >= 0 && w < c && !split; ++w)
            split = isWall(lastHole, w, c);
        if (split) {
            if (cover > bestCover) {
                bestCover = cover;
                bestStart = start;
                bestEnd = c;
            }
            start = c;
            cover = 0;
        }
        cover += hole.endsInside;
        lastHole = c;
    }
    if (cover > bestCover) {
        bestStart = start;
        bestEnd = n;
    }
    for (int c = 0; c < n; ++c)
        if (c < bestStart || c >= bestEnd)
            holes[static_cast<std::size_t>(c)] = HoleColumn{};
}

} // namespace

int CLocNote::ClassifyHollow(const CRecognitionPage& page, const CLocStaveParams& params,
                             const CTrialColumnCounts* columns)
{
    const LRect& r = m_rcHead;
    const int w = r.Width();
    const int h = r.Height();
    const int wh = params.m_nHeadWidthB;
    if (w <= 1 || h <= 1 || wh <= 1)
        return 0;
    const bool onLine = m_nPos % 2 == 0;
    std::int16_t* counts = params.GetTrBuf(kHeadTestBuffer);
    ProjectTrialColumns(page, r, counts, columns);

    std::array<FuzzyFeature, 8> f{};
    std::copy(kHollowFeatures.begin(), kHollowFeatures.end(), f.begin());
    f[0].value = static_cast<double>(w) / wh;

    const int inner = w / 8;
    double ink = 0.0;
    for (int c = inner; c < w - inner; ++c)
        ink += counts[c];
    ink /= std::max(1, w - 2 * inner);
    if (onLine)
        ink -= (params.m_pStaff->strokeBase + kHollowLineShareBias) / kHollowLineShareDivisor;
    f[1].value = ink / h;

    const int half = w / 2;
    double leftInk = 0.0;
    double rightInk = 0.0;
    for (int c = 0; c < half; ++c) {
        leftInk += counts[c];
        rightInk += counts[w - 1 - c];
    }
    f[2].value = leftInk <= 0.0 || rightInk <= 0.0 ? 0.0 : std::min(leftInk, rightInk) / std::max(leftInk, rightInk);

    const int probe = m_bLeft != 0 ? r.right - 1 - w / kHollowOpenProbeDivisor : r.left + w / kHollowOpenProbeDivisor;
    const int middle = (r.left + r.right) / 2;
    int open = 0;
    for (int y = r.top; y < r.bottom; ++y) {
        const PageRun run = RowRunAt(page, probe, y);
        if (run.black)
            continue;
        const bool beyond = run.start < r.left || run.end > r.right;
        const bool across = m_bLeft != 0 ? run.start <= middle - (probe - middle) : run.end >= middle + (middle - probe);
        if (beyond || across)
            ++open;
    }
    f[3].value = static_cast<double>(open) / h;

    std::array<FuzzyFeature, 5> early{};
    std::copy(f.begin(), f.begin() + 4, early.begin());
    m_dScore = FuzzyMembership(early.data(), static_cast<int>(early.size()));
    if (m_dScore < kHollowEarlyFloor)
        return 0;

    std::vector<HoleColumn> holes(static_cast<std::size_t>(w));
    const int spacing = params.m_nStaffHeight / (kStaffLineCount - 1);
    const int climb = std::max(1, (spacing + kHollowClimbSpacing / 2) / kHollowClimbSpacing);
    WalkHole(page, r, r.left + kHollowHoleFirstColumn, 1, r.bottom - 1 - h / kHollowHoleStartDivisor, climb,
             onLine, holes);
    if (onLine)
        WalkHole(page, r, r.right - 1 - kHollowHoleFirstColumn, -1, r.top + h / kHollowHoleStartDivisor, climb,
                 onLine, holes);
    const auto firstHole = std::find_if(holes.begin(), holes.end(), [](const HoleColumn& c) { return c.found; });
    if (firstHole != holes.end() && firstHole - holes.begin() >= half)
        std::fill(holes.begin(), holes.end(), HoleColumn{});
    // A head rectangle cut a column or two past the rim away from the stem
    // (a scan's rim is ragged and its width is measured wide) ends in
    // columns whose white is the page around the head, reaching far beyond
    // it: they are no part of the hole. Counted, the jump to them was a
    // fall of the upper rim on top of their penalty, and half notes on a
    // line rated 0.13 of the height for 0.26 there.
    const int far = (3 * h + 4) / 8;
    const auto outside = [&](const HoleColumn& c) {
        return c.found && (r.top - c.top > far || c.bottom - r.bottom > far);
    };
    if (m_bLeft != 0)
        for (auto c = holes.begin(); c != holes.end() && outside(*c); ++c)
            *c = HoleColumn{};
    else
        for (auto c = holes.rbegin(); c != holes.rend() && outside(*c); ++c)
            *c = HoleColumn{};

    KeepOneHole(page, r, holes);

    double cover = 0.0;
    std::vector<int> tops;
    std::vector<int> bottoms;
    for (const HoleColumn& hole : holes) {
        if (!hole.found)
            continue;
        cover += 0.5 * hole.endsInside;
        tops.push_back(hole.top);
        bottoms.push_back(hole.bottom - 1);
    }
    f[4].value = cover / w;
    if (onLine)
        f[4].value = std::min(kHollowLineCoverCap, f[4].value + 1.0 / kHollowLineCoverDivisor);

    const int turn = std::min(std::max(w / kHollowRimTurnDivisor, 1), kHollowRimTurnMost);
    f[5].value = RimScore(tops, true, turn, onLine, r.top, false, far) / h;
    // The lower rim of a slanted hole mirrors the upper: it turns at its start.
    f[6].value = RimScore(bottoms, false, turn, onLine, r.bottom - 1, true, far) / h;

    m_dScore = FuzzyMembership(f.data(), static_cast<int>(f.size()));
    if (m_dScore <= kHollowAccept)
        return 0;
    m_bFilled = 0;
    return 1;
}

