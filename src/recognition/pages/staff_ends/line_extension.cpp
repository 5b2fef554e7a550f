#include "recognition/pages/staff_detection/line_sets.h"
#include "recognition/pages/page/recognition_page.h"
#include "recognition/pages/runs/run_lookup.h"
#include "recognition/pages/runs/run_measures.h"
#include "recognition/pages/staff_ends/staff_ends.h"

#include <cstdlib>

namespace
{

// Attempts per line; a further attempt only after one that moved the end.
constexpr int kExtendAttempts = 9;
// Lines starting within RecDpi / 64 + RecDpi / 128 of the left edge stay.
constexpr int kEdgeCoarseDivisor = 64;
constexpr int kEdgeFineDivisor = 128;
// A pass follows the end for RecDpi / 32 - RecDpi / 128 rows without
// progress.
constexpr int kPatienceDivisor = 32;
constexpr int kPatienceFineDivisor = 128;
// The first probe: the plain run 2 pixels inside the end, longer than
// RecDpi / 64; every probe must reach more than RecDpi / 64 beyond the end.
constexpr int kInsideProbe = 2;
constexpr int kReachDivisor = 64;
// The bridged probes RecSixth / 8 and RecSixth / 2 outwards (runs longer
// than RecSixth / 2) and RecSixth outwards (longer than RecSixth).
constexpr int kNearProbeDivisor = 8;
constexpr int kMiddleProbeDivisor = 2;
// A pass counts when the slope from the old end to the new one differs
// from the end segment's by less than 15 (1/1024), or less than 63 when
// the end moved more than 2 RecSixth.
constexpr int kSlopeTolerance = 15;
constexpr int kLongPassSlopeTolerance = 63;
constexpr int kLongPassSixths = 2;
// The last word a right end may be appended below, the first a left end
// may be inserted above.
constexpr int kAppendLimit = kLinePointsEnd;
constexpr int kInsertLimit = kLinePointsBegin;

struct PassEnd {
    int x = 0;
    int row = 0;
};

// Probes row `row` for a run beyond `x` on `side`: true, with `x` at the
// run's outer edge, for the first probe that finds one.
bool ProbeRow(CRecognitionPage& page, int row, int& x, int side)
{
    std::int16_t* record = RowRecord(page, row, PageRowRuns(page));
    const int reach = page.RecDpi() / kReachDivisor;
    const int out = side == kLeftSide ? -1 : 1;
    struct Probe {
        int offset; // outwards from the end
        int longer; // the run must be longer than this
        bool bridged;
    };
    const Probe probes[4] = {
        {-kInsideProbe, reach, false},
        {page.RecSixth() / kNearProbeDivisor, page.RecSixth() / kMiddleProbeDivisor, true},
        {page.RecSixth() / kMiddleProbeDivisor, page.RecSixth() / kMiddleProbeDivisor, true},
        {page.RecSixth(), page.RecSixth(), true}};
    for (const Probe& probe : probes) {
        // A right end is exclusive: its last black column is x - 1.
        const int at = side == kLeftSide ? x - probe.offset : x - 1 + probe.offset;
        std::int16_t end = 0;
        const int length = probe.bridged ? BridgedBlackRunAt(page, record, at, end)
                                         : BlackRunAt(page, record, at, end);
        if (length <= probe.longer)
            continue;
        const int edge = side == kLeftSide ? end - length : end;
        if ((edge - x) * out > reach) {
            x = edge;
            return true;
        }
    }
    return false;
}

// Follows the end (x, row) in direction `step`, probing a row again after
// every move.
PassEnd FollowLine(CRecognitionPage& page, int x, int row, int step, int side)
{
    const int height = page.Height();
    const int patience = page.RecDpi() / kPatienceDivisor - page.RecDpi() / kPatienceFineDivisor;
    PassEnd end{x, row};
    int misses = 0;
    for (int r = row; r >= 0 && r < height && misses < patience; r += step) {
        bool moved = false;
        while (ProbeRow(page, r, end.x, side)) {
            end.row = r;
            moved = true;
        }
        misses = moved ? 0 : misses + 1;
    }
    return end;
}

// Whether a pass that moved the end from `from` to `to` may be taken.
bool PassQualifies(const CRecognitionPage& page, const LinePoint& from, const PassEnd& to,
                   int segmentSlope)
{
    const int moved = std::abs(to.x - from.x);
    if (moved <= page.RecUnit())
        return false;
    const int slope = LineSlope(to.row - from.y, to.x - from.x);
    const int tolerance =
        moved > kLongPassSixths * page.RecSixth() ? kLongPassSlopeTolerance : kSlopeTolerance;
    return std::abs(slope - segmentSlope) < tolerance;
}

// One attempt at extending the end of `line` on `side`; true when it
// moved.
bool ExtendOnce(CRecognitionPage& page, LineEntry& line, int side)
{
    const bool left = side == kLeftSide;
    const LinePoint end = left ? FirstPoint(line) : LastPoint(line);
    const LinePoint inner = left ? PointAt(line, LineFirstWord(line) + 2) : PointAt(line, LineEndWord(line) - 4);
    const int segmentSlope = inner.x == end.x ? 0 : LineSlope(end.y - inner.y, end.x - inner.x);
    const PassEnd up = FollowLine(page, end.x, end.y, -1, side);
    const PassEnd down = FollowLine(page, end.x, end.y, 1, side);
    const bool upCounts = PassQualifies(page, end, up, segmentSlope);
    const bool downCounts = PassQualifies(page, end, down, segmentSlope);
    // How far out a pass reached.
    const auto reach = [&](const PassEnd& p) { return left ? end.x - p.x : p.x - end.x; };
    const PassEnd* taken = nullptr;
    if (upCounts && downCounts)
        taken = reach(up) > reach(down) ? &up : &down;
    else if (upCounts && reach(up) > reach(down))
        taken = &up;
    else if (downCounts && reach(down) > reach(up))
        taken = &down;
    if (taken == nullptr)
        return false;

    const int dx = std::abs(taken->x - end.x);
    const bool apart = dx >= page.RecUnit() || dx > page.RecSixth();
    int first = LineFirstWord(line);
    int last = LineEndWord(line);
    if (!left) {
        if (apart && last < kAppendLimit) {
            last += 2;
            line[kLineEnd] = static_cast<std::int16_t>(last);
        }
        SetPoint(line, last - 2, taken->x, taken->row);
        return true;
    }
    if (apart && first > kInsertLimit) {
        // The new end continues the first segment when the slope from it
        // to the first point bends the same way as the segment, less than
        // twice as steeply; a level segment is replaced.
        const int s1 = LineSlope(inner.y - end.y, inner.x - end.x);
        const int s2 = LineSlope(end.y - taken->row, end.x - taken->x);
        if (s1 != 0 && std::abs(s1) > std::abs(s1 - s2)) {
            first -= 2;
            line[kLineFirst] = static_cast<std::int16_t>(first);
        }
    }
    SetPoint(line, first, taken->x, taken->row);
    return true;
}

} // namespace

void ExtendLines(CRecognitionPage& page, LineSet& set, int side)
{
    if (PageRowRuns(page) == nullptr)
        return;
    const int edge = page.RecDpi() / kEdgeCoarseDivisor + page.RecDpi() / kEdgeFineDivisor;
    const std::int16_t* header = set.entries[0];
    for (int l = header[kSetFirst]; l < header[kSetEnd]; ++l) {
        LineEntry& line = set.entries[l];
        if (side == kLeftSide && FirstPoint(line).x <= edge)
            continue;
        for (int attempt = 0; attempt < kExtendAttempts; ++attempt)
            if (!ExtendOnce(page, line, side))
                break;
    }
}
