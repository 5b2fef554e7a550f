#include "recognition/pages/staff_detection/line_sets.h"
#include "recognition/pages/page/recognition_page.h"
#include "recognition/pages/staff_detection/staff_detection_steps.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace
{

// The tolerance of a spacing: max(RecUnit + 2 s, line distance +
// max(RecUnit, 3)).
constexpr int kToleranceSpacings = 2;
constexpr int kLeastToleranceUnit = 3;
// At most this many spacing clusters; the walk stops at a cluster of more
// than 4 members, and a cluster of more than 3 sets the admissible spacing.
constexpr int kMaxSpacingClusters = 20;
constexpr int kSettledCluster = 4;
constexpr int kSpacingCluster = 3;
// A line is nearly level with a slope within -63..63 (1/1024); the first
// two differ by at most 4, or 8 when their ends lie more than 4 RecSixth
// apart; a further line's slope lies within 15 of their mean.
constexpr int kMostSlope = 63;
constexpr int kSlopeDifference = 4;
constexpr int kFarSlopeDifference = 8;
constexpr int kFarEndsSixths = 4;
constexpr int kLineSlopeTolerance = 15;
// The slope correction: (X ± 1024) >> 11.
constexpr int kCorrectionRounding = 1024;
constexpr int kCorrectionShift = 11;
// The first two lines go to entries 4 and 5; lines are taken up to entry
// 13, probed below up to entry 10.
constexpr int kFirstAssembledEntry = 4;
constexpr int kLastTakenEntry = 13;
constexpr int kLastProbedEntry = 10;
// A set needs three lines from long runs.
constexpr int kLeastLines = 3;
// Probing below stops where the expected row + lo + 4 reaches the page
// bottom.
constexpr int kBottomProbeMargin = 4;
// Parts of the lower bound lo that widen the tests: lo / 4 and lo / 2.
constexpr int kQuarter = 4;
constexpr int kHalf = 2;
// A line found between two lines a spacing and a line apart makes the
// distance three spacings' worth with the estimate: M = (l + M) / 3.
constexpr int kSpacingsWithProbedLine = 3;
// A line missing at the scan column is probed again in the middle of each
// half of the columns its neighbours share (quarters 1 and 3), when both
// halves hold a probe band.
constexpr int kHalvesProbed = 2;
constexpr int kQuartersOfAPair = 4;

struct SpacingCluster {
    int sum = 0;
    int members = 0;
    int Value() const { return RoundedMean(sum, members); }
};

// The admissible spacing [lo, hi].
struct SpacingRange {
    int lo = 0;
    int hi = 0;
};

// The spacing of the runs from `first` on, clustered by their left-end
// rows.
SpacingRange AdmissibleSpacing(const CRecognitionPage& page, const LongRunTable& runs, int first,
                               int s, int tolerance)
{
    const int u = page.RecUnit();
    const int count = runs.entries[0][kLongRunCount];
    std::vector<SpacingCluster> clusters;
    for (int j = first; j + 1 < count; ++j) {
        const int d = runs.entries[j + 1][kRunLeftRow] - runs.entries[j][kRunLeftRow];
        if (d >= 2 * tolerance)
            break;
        auto near = std::find_if(clusters.begin(), clusters.end(),
                                 [&](const SpacingCluster& c) { return std::abs(d - c.Value()) <= u; });
        if (near == clusters.end()) {
            if (static_cast<int>(clusters.size()) == kMaxSpacingClusters)
                break;
            clusters.push_back(SpacingCluster{});
            near = clusters.end() - 1;
        }
        near->sum += d;
        if (++near->members > kSettledCluster)
            break;
    }
    const auto largest = std::max_element(clusters.begin(), clusters.end(),
                                          [](const SpacingCluster& a, const SpacingCluster& b) {
                                              return a.members < b.members;
                                          });
    if (largest == clusters.end() || largest->members <= kSpacingCluster)
        return SpacingRange{s, tolerance};
    const int h = largest->Value();
    return SpacingRange{std::max(s, h - u), std::min(tolerance, h + u)};
}

// The rise between the densest rows of runs a (above) and b (below) that
// the mean slope v accounts for, rounded half away from zero alike on both
// sides: shifting a negative product down would round it towards minus
// infinity, so that level lines (a product of 0) came out a row apart and
// every spacing one row too wide.
int SlopeCorrection(const LongRun& a, const LongRun& b, int v)
{
    const int x = (b[kRunDenseStart] + b[kRunDenseEnd] - a[kRunDenseStart] - a[kRunDenseEnd]) * v;
    return x >= 0 ? (x + kCorrectionRounding) >> kCorrectionShift : -((kCorrectionRounding - x) >> kCorrectionShift);
}

// Searches for a line over `rows` rows from `row` in the probe band from
// `column`; a found line goes to entry `entry` of the set.
bool ProbeLineAt(CRecognitionPage& page, int column, LineSet& set, int entry, int row, int rows)
{
    LongRun run{};
    if (!FindLineInRows(page, column, row, rows, run))
        return false;
    run[kRunSlope] = static_cast<std::int16_t>(LongRunCourseSlope(page, run));
    LineFromLongRun(page, set.entries[entry], run, 0);
    return true;
}

// The same from the scan column.
bool ProbeLine(CRecognitionPage& page, LineSet& set, int entry, int row, int rows)
{
    return ProbeLineAt(page, page.ScanColumn(), set, entry, row, rows);
}

// Searches for the line between runs `a` and `b` (two spacings apart, the
// line between them missing from the scan) at the scan column, and where
// that finds none, in the middle of each half of the columns both runs
// cover: a line faded or covered at the scan column is still the staff's
// line, and without it the set would be taken at twice its spacing or lost.
bool ProbeLineBetween(CRecognitionPage& page, LineSet& set, int entry, int row, int rows, const LongRun& a,
                      const LongRun& b)
{
    if (ProbeLine(page, set, entry, row, rows))
        return true;
    const int left = std::max(a[kRunLeftX], b[kRunLeftX]);
    const int right = std::min(a[kRunRightX], b[kRunRightX]);
    const int band = ProbeBandWidth(page);
    if (right - left < kHalvesProbed * band)
        return false;
    for (const int half : {0, 1}) {
        // The probe band [column, column + band) centred in the half.
        const int middle = left + (2 * half + 1) * (right - left) / kQuartersOfAPair;
        if (ProbeLineAt(page, middle - band / 2, set, entry, row, rows))
            return true;
    }
    return false;
}

} // namespace

int AssembleLineSet(CRecognitionPage& page, LongRunTable& runs, int first, LineSet& set)
{
    const int u = page.RecUnit();
    const int height = page.Height();
    const std::int16_t* table = runs.entries[0];
    const int count = table[kLongRunCount];
    if (first + 1 >= count)
        return 0;
    const int s = table[kLongRunSmallDistance] != 0 ? table[kLongRunSmallDistance] : table[kLongRunMergeDistance];
    const int tolerance = std::max(u + kToleranceSpacings * s,
                                   table[kLongRunDistance] + std::max(u, kLeastToleranceUnit));
    const SpacingRange range = AdmissibleSpacing(page, runs, first, s, tolerance);
    const int lo = range.lo;

    // The first two lines: nearly level and alike.
    LongRun& a0 = runs.entries[first];
    LongRun& b0 = runs.entries[first + 1];
    const int sa = LongRunCourseSlope(page, a0);
    const int sb = LongRunCourseSlope(page, b0);
    if (std::abs(sa) > kMostSlope || std::abs(sb) > kMostSlope)
        return 0;
    const bool far = std::abs(a0[kRunLeftX] - b0[kRunLeftX]) > kFarEndsSixths * page.RecSixth() ||
                     std::abs(a0[kRunRightX] - b0[kRunRightX]) > kFarEndsSixths * page.RecSixth();
    if (std::abs(sa - sb) > (far ? kFarSlopeDifference : kSlopeDifference))
        return 0;
    a0[kRunSlope] = static_cast<std::int16_t>(sa);
    b0[kRunSlope] = static_cast<std::int16_t>(sb);
    for (LineEntry& line : set.entries)
        std::fill(std::begin(line), std::end(line), std::int16_t{0});
    LineFromLongRun(page, set.entries[kFirstAssembledEntry], a0, first);
    int next = kFirstAssembledEntry + 1;
    const int v = (sa + sb) / 2;
    int m = b0[kRunRow] - a0[kRunRow] - SlopeCorrection(a0, b0, v);
    // The first two lines two of the page's line distances apart, the line
    // between lost among beams: it is probed, as further down.
    const int common = table[kLongRunDistance];
    if (common > 0 && m > range.hi + (u + 2) / kQuarter &&
        std::abs(m - 2 * common) <= lo / kQuarter + 2) {
        const int expected = LineDenseRow(set.entries[next - 1]) + m / 2 - lo / kQuarter;
        if (ProbeLineBetween(page, set, next, expected, lo / kHalf + 1, a0, b0)) {
            ++next;
            m = (m + 1) / 2;
        }
    }
    if (m < lo || m > range.hi + (u + 2) / kQuarter)
        return 0;
    LineFromLongRun(page, set.entries[next], b0, first + 1);
    ++next;

    // The following runs, a spacing (or two, with a line missing) apart.
    int lines = 2;
    int a = first + 1;
    for (int j = first + 2; j < count && next <= kLastTakenEntry; ++j) {
        LongRun& b = runs.entries[j];
        const int distance = b[kRunRow] - runs.entries[a][kRunRow];
        if (distance > lo / kQuarter + 2 * m)
            break;
        const int slope = LongRunCourseSlope(page, b);
        if (std::abs(slope) > kMostSlope)
            break;
        b[kRunSlope] = static_cast<std::int16_t>(slope);
        const int l = distance - SlopeCorrection(runs.entries[a], b, v);
        bool take = false;
        if (std::abs(slope - v) <= kLineSlopeTolerance && std::abs(l - m) <= lo / kQuarter + 1) {
            take = true;
            m = (l + m) >> 1;
        } else if (std::abs(l - 2 * m) > lo / kQuarter + 2) {
            take = std::abs(distance - m) <= lo / kHalf + 1;
            if (take)
                m = (l + m) >> 1;
        } else {
            // About two spacings below: the line between is probed.
            const int expected = LineDenseRow(set.entries[next - 1]) + m - lo / kQuarter;
            if (ProbeLineBetween(page, set, next, expected, lo / kHalf + 1, runs.entries[a], b)) {
                ++next;
                m = (l + m) / kSpacingsWithProbedLine;
                take = next <= kLastTakenEntry;
            } else {
                take = l - m <= lo / kHalf + 1;
                if (take)
                    m = (l + m) >> 1;
            }
        }
        if (!take)
            continue;
        LineFromLongRun(page, set.entries[next], b, j);
        ++next;
        ++lines;
        a = j;
    }
    std::int16_t* header = set.entries[0];
    header[kSetSpacing] = static_cast<std::int16_t>(m);

    // Lines a spacing above and below, within the page.
    int top = kFirstAssembledEntry;
    for (int e = top - 1; e >= kFirstLineEntry; --e) {
        const int expected = LineDenseRow(set.entries[e + 1]) - lo / kQuarter - m;
        if (expected < u || !ProbeLine(page, set, e, expected, lo / kHalf + 2))
            break;
        top = e;
    }
    for (int e = next; e <= kLastProbedEntry; ++e) {
        const int expected = LineDenseRow(set.entries[e - 1]) - lo / kQuarter + m;
        if (expected + lo + kBottomProbeMargin >= height ||
            !ProbeLine(page, set, e, expected, lo / kHalf + 2))
            break;
        next = e + 1;
    }
    header[kSetFirst] = static_cast<std::int16_t>(top);
    header[kSetEnd] = static_cast<std::int16_t>(next);
    return lines >= kLeastLines ? lines : 0;
}
