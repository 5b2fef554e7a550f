// Flags counted from the profile of the black runs that start at a stem's
// right edge: the profile is cleaned of jumps, each peak that falls off
// smoothly toward the stem's free end is traced along its flag, and the
// traced flags that are tall, thin and near the stem count.

#include "recognition/symbols/stem_flags.h"

#include "recognition/pages/page/staff_table.h"
#include "recognition/symbols/loc_rects.h"
#include "recognition/symbols/loc_stave_params.h"
#include "recognition/symbols/run_reads.h"

#include <algorithm>
#include <vector>

namespace
{

// A run longer than S / 5 is no flag's.
constexpr int kFlagRunLimitDivisor = 5;
// A jump of more than 5 makes the next value invalid.
constexpr int kFlagJumpLimit = 5;
// A lone valid value followed by one below two thirds of it is dropped.
constexpr int kFlagLoneNumerator = 2;
constexpr int kFlagLoneDenominator = 3;
// The peak region goes on while the values fall, or stay above a third of
// the peak plus one.
constexpr int kFlagRegionDivisor = 3;
// A flag is accepted taller than S / 5, within S / 4 of the stem's ends,
// at least S / 8 wide.
constexpr int kFlagMinHeightDivisor = 5;
constexpr int kFlagEndSlackDivisor = 4;
constexpr int kFlagMinWidthDivisor = 8;
// A probe in white takes the black run right of its white run when that
// run starts within the trace's width or this many columns past it: a
// hairline flag's tail moves away from the stem by more than its own width
// a row (the rule's "strictly within the width" lost the single eighths'
// flags of an old engraving scanned at 300 dpi after a few rows).
constexpr int kFlagTailStep = 1;
// Every third miss widens the trace instead of moving it.
constexpr int kFlagWidenEvery = 3;
// Across the rows of a staff line (runs longer than any flag's, S / 5) the
// trace sees nothing of its flag, which moves on along its slope, up to a
// column a row: a hooked flag climbing across a line at less than a column
// a row left the band by one column there and was dropped as too short.
constexpr int kFlagBlindColumnsPerRow = 1;
// A flag's height counts the rows over which it widens from the stem up to
// its peak, each run at least 2 pixels (a pixel is a scanned stem's ragged
// edge), when the trace from the peak runs more than S / 10 rows itself
// (half a flag's least height; a peak traced a row or two along a tilted
// stem's edge is none).
constexpr int kFlagRiseLeast = 2;
constexpr int kFlagTracedMinDivisor = 10;

constexpr int kInvalid = -1;

// Row `i` of the walk from the stem's free end.
int RowOf(const LRect& stem, int direction, int i)
{
    return direction == kFlagsFromTop ? stem.top + i : stem.bottom - 1 - i;
}

// Steps 1 and 2: the run lengths right of the stem, cleaned.
std::vector<int> FlagProfile(const CRecognitionPage& page, const LRect& stem, int direction, int s)
{
    const int n = stem.Height();
    std::vector<int> raw(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const PageRun run = RowRunAt(page, stem.right, RowOf(stem, direction, i));
        raw[i] = run.black ? run.end - stem.right : 0;
    }
    std::vector<int> p = raw;
    for (int i = 0; i < n; ++i) {
        if (raw[i] > s / kFlagRunLimitDivisor)
            p[i] = kInvalid;
        if (i >= 1 && i + 1 < n && std::abs(raw[i] - raw[i - 1]) > kFlagJumpLimit)
            p[i + 1] = kInvalid;
    }
    const auto lone = [&p](int i, int before, int after) {
        if (p[i] == kInvalid || before < 0 || before >= static_cast<int>(p.size()) || p[before] != kInvalid)
            return false;
        return after < 0 || after >= static_cast<int>(p.size()) || p[after] == kInvalid ||
               kFlagLoneDenominator * p[after] < kFlagLoneNumerator * p[i];
    };
    for (int i = 0; i < n; ++i)
        if (lone(i, i - 1, i + 1))
            p[i] = kInvalid;
    for (int i = n - 1; i >= 0; --i)
        if (lone(i, i + 1, i - 1))
            p[i] = kInvalid;
    for (int i = 0; i < n;) {
        if (p[i] != kInvalid) {
            ++i;
            continue;
        }
        int j = i;
        while (j < n && p[j] == kInvalid)
            ++j;
        const int a = i > 0 ? p[i - 1] : 0;
        const int b = j < n ? p[j] : 0;
        for (int k = i; k < j; ++k)
            p[k] = a + (b - a) * (k - i + 1) / (j - i + 1);
        i = j;
    }
    return p;
}

// Whether the values walking from `peak` toward the free end fall off
// without a sharp drop before they rise or fall below half the peak.
bool FallsOffSmoothly(const std::vector<int>& p, int peak)
{
    const int floor = std::max(p[peak] / 2, 1);
    for (int j = peak - 1; j >= 0; --j) {
        if (p[j] > p[j + 1] || p[j] < floor)
            return true;
        if (p[j + 1] - p[j] > std::max(p[j + 1] / 2, 1))
            return false;
    }
    return true;
}

// Step 4: the flag traced from row `peakRow` with width b0, below the
// `rise` rows over which it widened to its peak; 1 and its rectangle when
// accepted.
int TraceFlag(const CRecognitionPage& page, const LRect& stem, int direction, int peakRow, int b0, int rise, int s,
              int thickness, LRect& flag)
{
    const int X = stem.right;
    const int limit = X + std::max(stem.Width(), 1) / 2;
    const int step = direction == kFlagsFromTop ? 1 : -1;
    int x0 = X;
    int b = b0;
    int h = 1;
    int misses = 0;
    int lineRows = 0;
    int total = 0;
    int widest = b0;
    int centre = x0 + b / 2;
    int drift = 0;
    bool ended = false;
    for (int row = peakRow + step, first = 1; !ended && row >= 0 && row < page.Height(); row += step, first = 0) {
        int probes[3] = {x0 + b, x0 + b / 2, x0};
        int count = 3;
        if (first != 0) {
            const auto reach = [&](int x) {
                const PageRun run = ColumnRunAt(page, x, peakRow);
                if (!run.black)
                    return 0;
                return step > 0 ? run.end - peakRow : peakRow + 1 - run.start;
            };
            count = 2;
            if (reach(x0 + b / 2) >= reach(x0 + b)) {
                probes[0] = x0 + b / 2;
                probes[1] = x0 + b;
            }
        }
        bool got = false;
        int start = 0;
        int end = 0;
        bool clipped = false;
        int runLength = 0;
        for (int k = 0; k < count && !got; ++k) {
            PageRun run = RowRunAt(page, probes[k], row);
            if (!run.black) {
                if (run.end > x0 && run.end <= x0 + b + kFlagTailStep)
                    run = RowRunAt(page, run.end, row);
                else if (run.start > x0 && run.start < x0 + b)
                    run = RowRunAt(page, run.start - 1, row);
                else
                    continue;
            }
            clipped = run.start < limit;
            start = std::max(run.start, limit);
            end = run.end;
            runLength = run.end - run.start;
            got = run.black && end > start;
        }
        if (!got && lineRows > 0) {
            // The ink just beyond the band's far edge, as far as the flag
            // can have moved under the line, is still the flag's.
            const PageRun white = RowRunAt(page, x0 + b, row);
            if (!white.black && white.end < x0 + b + kFlagBlindColumnsPerRow * lineRows) {
                const PageRun run = RowRunAt(page, white.end, row);
                clipped = run.start < limit;
                start = std::max(run.start, limit);
                end = run.end;
                runLength = run.end - run.start;
                got = run.black && end > start;
            }
        }
        if (!got)
            break;
        const int d = end - start;
        if (!clipped && d <= b0 + 1 && d <= b + b / 2) {
            x0 = (x0 + 3 * start) / 4;
            b = (b + 3 * d) / 4;
            const int moved = x0 + b / 2;
            drift = drift / 2 + (moved - centre);
            centre = moved;
            h += misses + 1;
            total += misses;
            misses = 0;
            lineRows = 0;
            widest = std::max(widest, end - X);
            continue;
        }
        ++misses;
        if (runLength > s / kFlagRunLimitDivisor)
            ++lineRows;
        if (total + misses > thickness)
            ended = true;
        if (misses % kFlagWidenEvery != 0) {
            if (drift != 0)
                x0 += drift > 0 ? 1 : -1;
        } else {
            ++b;
        }
    }
    const int top = step > 0 ? peakRow - rise : peakRow - h + 1;
    flag = {X, top, X + widest, top + h + rise};
    return h + rise > s / kFlagMinHeightDivisor && h > s / kFlagTracedMinDivisor &&
                   flag.top >= stem.top - s / kFlagEndSlackDivisor &&
                   flag.bottom <= stem.bottom + s / kFlagEndSlackDivisor && 2 * total <= h &&
                   widest >= s / kFlagMinWidthDivisor
               ? 1
               : 0;
}

} // namespace

int CountFlagsProfile(const CRecognitionPage& page, const LRect& stem, int direction, LRect& flags,
                      const CLocStaveParams& params)
{
    if (stem.IsEmpty())
        return 0;
    const int s = params.m_nStaffHeight;
    const std::vector<int> p = FlagProfile(page, stem, direction, s);
    const int n = static_cast<int>(p.size());
    int count = 0;
    for (int i = 0; i < n && count < kMostFlags;) {
        while (i + 1 < n && p[i + 1] >= p[i])
            ++i;
        const int peak = i;
        const int peakValue = p[peak];
        // A peak narrower than a flag can be (S / 8) holds no region past
        // the next rise above it: the ragged edge of a scanned stem made
        // such peaks, whose region swallowed the flag further along.
        const bool flagWide = peakValue >= s / kFlagMinWidthDivisor;
        int regionEnd = peak + 1;
        while (regionEnd < n && (p[regionEnd] < p[regionEnd - 1] ||
                                 (p[regionEnd] > peakValue / kFlagRegionDivisor + 1 && p[regionEnd] > 1 &&
                                  (flagWide || p[regionEnd] <= peakValue))))
            ++regionEnd;
        // The rows over which the flag widens from the stem up to its
        // peak are the flag's too: an old engraving's hooked flag widens
        // down to its hook, its widest row, and its tail below the hook
        // ends at the next staff line, shorter than a flag can be.
        int rise = 0;
        while (peak - rise - 1 >= 0 && p[peak - rise - 1] >= kFlagRiseLeast &&
               p[peak - rise - 1] <= p[peak - rise])
            ++rise;
        LRect flag{};
        if (peakValue > 0 && regionEnd - peak > 1 && FallsOffSmoothly(p, peak) &&
            TraceFlag(page, stem, direction, RowOf(stem, direction, peak), peakValue, rise, s,
                      params.m_pStaff->strokeBase, flag) != 0) {
            ++count;
            UniteRect(flags, flag);
        }
        i = regionEnd;
    }
    return count;
}
