#include "recognition/pages/staff_detection/long_runs.h"

#include "recognition/pages/page/recognition_page.h"
#include "recognition/pages/runs/run_lookup.h"
#include "recognition/pages/runs/run_measures.h"

#include <algorithm>
#include <iterator>

namespace
{

// The scan starts this many RecUnit below the page top.
constexpr int kScanTopUnits = 4;
// A row whose black count exceeds 3/4 of the width is a dark border.
constexpr int kDarkRowNumerator = 3;
constexpr int kDarkRowDenominator = 4;
// Dark rows at the top are skipped down to RecSixth + this many RecUnit.
constexpr int kTopBorderUnits = 2;
// The main band ends RecSixth + this many RecUnit above the page bottom,
// the lower band this many RecUnit above it.
constexpr int kMainBandBottomUnits = 2;
constexpr int kLowerBandBottomUnits = 1;
// One line candidate spans at most RecSixth / 8 rows.
constexpr int kGroupRowsDivisor = 8;
// The probe unit b, the width of the band a line is looked for in, is this
// many RecSixth.
constexpr int kProbeBandSixths = 2;
// The outward probes of a line's ends lie RecUnit, b / 4 and b / 2 beyond
// the central band.
constexpr int kNearEndProbeDivisor = 4;
constexpr int kFarEndProbeDivisor = 2;

// A band of a row that a line must cross: [start, end), the probe unit b
// (2 RecSixth), the least black a row of the line has in the band, and
// whether the side bands of width b beside it count for an interrupted
// line.
struct ScanBand {
    int start = 0;
    int end = 0;
    int b = 0;
    int minimum = 0;
    bool sides = false;
};

// The central band of the long-run scan: 2 RecSixth either side of the
// scan column; a row continues a line with more than b in it.
ScanBand CentralBand(const CRecognitionPage& page)
{
    const int b = ProbeBandWidth(page);
    const int middle = page.ScanColumn();
    return ScanBand{middle - b, middle + b, b, b + 1, true};
}

// The band of the search for a missing line: 2 RecSixth from `column`
// with at least RecSixth black.
ScanBand ProbeBand(const CRecognitionPage& page, int column)
{
    const int b = ProbeBandWidth(page);
    return ScanBand{column, column + b, b, page.RecSixth(), false};
}

// A group of rows taken as one line.
struct LineGroup {
    bool found = false;
    int first = 0;      // its first row
    int dense = 0;      // the row with the most black in the band
    int denseStart = 0; // that row's candidate interval
    int denseEnd = 0;
    int next = 0; // the row after the group
};

// Black pixels of a row record in [from, to) within the page.
int BlackWithin(const CRecognitionPage& page, const std::int16_t* record, int from, int to)
{
    return CountBlackInRecord(std::max(from, 0), std::min(to, page.Width()), record);
}

// Examines the rows from `y` (below `limit`) as one line candidate.
LineGroup ScanGroup(const CRecognitionPage& page, int y, int limit, const ScanBand& band)
{
    const std::int16_t* base = PageRowRuns(page);
    const int rows = std::max(page.RecSixth() / kGroupRowsDivisor, 1);
    const int width = band.end - band.start;
    LineGroup group;
    int best = -1;
    bool interrupted = false;
    int r = y;
    for (; r < limit && r - y < rows; ++r) {
        const std::int16_t* record = RowRecord(page, r, base);
        const int h = BlackWithin(page, record, band.start, band.end);
        int m = h;
        if (band.sides)
            m += BlackWithin(page, record, band.start - band.b, band.start) +
                 BlackWithin(page, record, band.end, band.end + band.b);
        // The line goes on while the band is dark enough, or, once the line
        // showed a gap in its middle, while the three bands together are.
        if (h < band.minimum && !(band.sides && interrupted && m >= band.minimum))
            break;
        if (2 * h < m)
            interrupted = true;
        if (!group.found) {
            group.found = true;
            group.first = r;
        }
        if (h > best) {
            best = h;
            const int shrink = (width - h) / 2;
            group.dense = r;
            group.denseStart = band.start + std::max(shrink, 0);
            group.denseEnd = band.end - std::max(shrink, 0);
        }
    }
    group.next = r;
    return group;
}

// The longest of the bridged runs at the probes (each tried only while
// the longest so far is not longer than b): its start and end.
struct ProbedRun {
    int length = 0;
    int start = 0;
    int end = 0;
};
ProbedRun LongestAtProbes(const CRecognitionPage& page, std::int16_t* record,
                          const int (&probes)[3], int b)
{
    ProbedRun best;
    for (const int x : probes) {
        std::int16_t end = 0;
        const int length = BridgedBlackRunAt(page, record, x, end);
        if (length > best.length)
            best = ProbedRun{length, end - length, end};
        if (best.length > b)
            break;
    }
    return best;
}

// Follows the group's line outwards row by row, from its first row to its
// densest row + RecUnit, and fills `run`.
void FollowOutwards(CRecognitionPage& page, const LineGroup& group, const ScanBand& band,
                    LongRun& run)
{
    const int u = page.RecUnit();
    const int b = band.b;
    int left = group.denseStart;
    int leftRow = group.dense;
    int right = group.denseEnd;
    int rightRow = group.dense;
    const int last = std::min(group.dense + u, page.Height() - 1);
    for (int r = group.first; r <= last; ++r) {
        std::int16_t* record = RowRecord(page, r, PageRowRuns(page));
        const ProbedRun atLeft =
            LongestAtProbes(page, record,
                            {band.start - u, band.start - b / kNearEndProbeDivisor,
                             band.start - b / kFarEndProbeDivisor},
                            b);
        if (atLeft.length > b && atLeft.start < left) {
            left = atLeft.start;
            leftRow = r;
        }
        const ProbedRun atRight = LongestAtProbes(
            page, record,
            {band.end + u, band.end + b / kNearEndProbeDivisor, band.end + b / kFarEndProbeDivisor},
            b);
        if (atRight.length > b && atRight.end > right) {
            right = atRight.end;
            rightRow = r;
        }
    }
    std::fill(std::begin(run), std::end(run), std::int16_t{0});
    run[kRunLeftX] = static_cast<std::int16_t>(left);
    run[kRunLeftRow] = static_cast<std::int16_t>(leftRow);
    run[kRunRightX] = static_cast<std::int16_t>(right);
    run[kRunRightRow] = static_cast<std::int16_t>(rightRow);
    run[kRunDenseStart] = static_cast<std::int16_t>(group.denseStart);
    run[kRunDenseEnd] = static_cast<std::int16_t>(group.denseEnd);
    run[kRunRow] = static_cast<std::int16_t>(group.dense);
    run[kRunSecondRow] = static_cast<std::int16_t>(group.dense);
    // Ends found on the same side of the densest row, clearly apart from
    // it: the line's rows are those of its ends.
    if ((leftRow - group.dense) * (rightRow - group.dense) >= u) {
        const auto mean = static_cast<std::int16_t>((leftRow + rightRow) / 2);
        run[kRunRow] = mean;
        run[kRunSecondRow] = mean;
    }
}

// Scans the rows from `y` below `limit` into the table after entry `n`;
// false when the table overflows. `y` ends at `limit` or beyond.
bool ScanBandRows(CRecognitionPage& page, LongRunTable& table, int& n, int& y, int limit,
                  bool skipDark)
{
    const int width = page.Width();
    const ScanBand band = CentralBand(page);
    while (y < limit) {
        const int black = RowRecord(page, y, PageRowRuns(page))[2];
        if (black < page.RecSixth() ||
            (skipDark && black > kDarkRowNumerator * width / kDarkRowDenominator)) {
            ++y;
            continue;
        }
        const LineGroup group = ScanGroup(page, y, limit, band);
        if (!group.found) {
            ++y;
            continue;
        }
        if (n >= kMaxLongRuns)
            return false;
        ++n;
        FollowOutwards(page, group, band, table.entries[n]);
        y = group.next;
    }
    return true;
}

} // namespace

int LineSlope(int dy, int dx)
{
    const std::int64_t scaled = static_cast<std::int64_t>(dy) * 65536 / dx;
    return static_cast<int>(scaled >> 6);
}

int LongRunSlope(const LongRun& run)
{
    const int dx = LongRunExtent(run);
    return dx == 0 ? 0 : LineSlope(run[kRunRightRow] - run[kRunLeftRow], dx);
}

void UpdateMeanExtent(LongRunTable& table)
{
    const int count = table.entries[0][kLongRunCount];
    if (count <= 0)
        return;
    std::int64_t extents = 0;
    for (int i = 1; i < count; ++i)
        extents += LongRunExtent(table.entries[i]);
    table.entries[0][kLongRunMeanExtent] = static_cast<std::int16_t>(extents / count);
}

int LongRunsInUse(const LongRunTable& table)
{
    return std::max(table.entries[0][kLongRunCount] - 1, 0);
}

bool FindLongRuns(CRecognitionPage& page, LongRunTable& table)
{
    const int width = page.Width();
    const int height = page.Height();
    const int u = page.RecUnit();
    std::int16_t* header = table.entries[0];
    header[kLongRunCount] = 0;
    if (PageRowRuns(page) == nullptr)
        return false;
    int y = kScanTopUnits * u;
    // Dark rows of a scan's border at the top of the page.
    while (y < page.RecSixth() + kTopBorderUnits * u && y < height &&
           RowRecord(page, y, PageRowRuns(page))[2] >
               kDarkRowNumerator * width / kDarkRowDenominator)
        ++y;
    int n = 0;
    if (!ScanBandRows(page, table, n, y, height - kMainBandBottomUnits * u - page.RecSixth(),
                      false) ||
        !ScanBandRows(page, table, n, y, height - kLowerBandBottomUnits * u, true))
        return false;
    if (n == 0)
        return true;
    header[kLongRunCount] = static_cast<std::int16_t>(n + 1);
    header[kLongRunScanned] = static_cast<std::int16_t>(n);
    UpdateMeanExtent(table);
    return true;
}

int InkMiddleColumn(const CRecognitionPage& page)
{
    const std::int16_t* base = PageColumnRuns(page);
    const int width = page.Width();
    if (base == nullptr)
        return width / 2;
    // Word 2 of a column's record counts its black pixels.
    const auto black = [&](int x) { return ColumnRecord(page, x, base)[2]; };
    std::int64_t total = 0;
    for (int x = 0; x < width; ++x)
        total += black(x);
    std::int64_t sum = 0;
    for (int x = 0; x < width; ++x) {
        sum += black(x);
        if (total > 0 && 2 * sum >= total)
            return x;
    }
    return width / 2;
}

int ProbeBandWidth(const CRecognitionPage& page)
{
    return kProbeBandSixths * page.RecSixth();
}

bool FindLineInRows(CRecognitionPage& page, int column, int firstRow, int rows, LongRun& run)
{
    if (PageRowRuns(page) == nullptr)
        return false;
    const ScanBand band = ProbeBand(page, column);
    const int height = page.Height();
    const int end = std::min(firstRow + rows, height);
    for (int y = std::max(firstRow, 0); y < end; ++y) {
        const LineGroup group = ScanGroup(page, y, height, band);
        if (!group.found)
            continue;
        FollowOutwards(page, group, band, run);
        return true;
    }
    return false;
}
