#pragma once
// Reading the run sets of a page: the record of a row or column, the run
// that holds a position, and black counts.
//
// Positions are signed 16-bit page coordinates. Positions outside the page
// give white, empty results; the readers never fail.

#include "recognition/pages/runs/run_pair_index.h"

#include <algorithm>
#include <cstdint>
#include <span>

class CRecognitionPage;

// The record of row `y` (column `x`) of the set at `base`, a set of `page`:
// the index entry of its group of 16, then up to 15 steps. Null when the
// position is negative, not below the page's Height (Width), or `base` is
// null.
const std::int16_t* RowRecord(const CRecognitionPage& page, int y, const std::int16_t* base);
std::int16_t* RowRecord(const CRecognitionPage& page, int y, std::int16_t* base);
const std::int16_t* ColumnRecord(const CRecognitionPage& page, int x, const std::int16_t* base);
std::int16_t* ColumnRecord(const CRecognitionPage& page, int x, std::int16_t* base);

// The bases of the run sets of `page` (null before they are allocated).
std::int16_t* PageRowRuns(CRecognitionPage& page);
std::int16_t* PageColumnRuns(CRecognitionPage& page);
const std::int16_t* PageRowRuns(const CRecognitionPage& page);
const std::int16_t* PageColumnRuns(const CRecognitionPage& page);

// The run of `record` that holds `pos`: its start goes to `pos`, its end
// (exclusive) to `end`, both clipped to `limit`. 0 for a black run, 1 for a
// white one. A white run before the first black run starts at 0; one
// between two black runs at the end of the black run before it. A position
// at or past the record's last boundary is white, with both at the clipped
// length.
int FindRunInRecord(std::int16_t& pos, std::int16_t& end, const std::int16_t* record, int limit);
// The same read, with `hint` the pair index of an earlier read of the
// record (-1 for none): a read near the last one, as a walk from run to run
// makes it, steps there instead of searching. `hint` takes this read's index.
// (Defined below, inline: the beam and stem traces make a million of these
// reads a page.)
inline int FindRunInRecordNear(std::int16_t& pos, std::int16_t& end, const std::int16_t* record, int limit,
                               int& hint);

// The run of row `y` of the page's RowRuns holding `x` (in and out through
// `x`), limit Width. Outside the page: `y` outside 0..Height-1 or `x` < 0
// gives x = end = 0 and 1; `x` >= Width gives x = end = Width and 1.
int FindRunInRow(const CRecognitionPage& page, std::int16_t& x, std::int16_t& end, int y);

// The run of column `x` of the page's ColumnRuns holding row `y` (in and out
// through `y`), limit Height; outside the page the same rules with the axes
// exchanged. The fixed coordinate comes first here, last in FindRunInRow.
int GetRunAt(const CRecognitionPage& page, int x, std::int16_t& y, std::int16_t& end);

// Black pixels of `record` in [from, to): 0 when to <= from, when `to` lies
// at or before the first black run's start, or when `from` lies at or after
// the last boundary.
int CountBlackInRecord(int from, int to, const std::int16_t* record);
// The same count, with `hint` as in FindRunInRecordNear: a count near an
// earlier read of the record steps there instead of searching. (Defined
// below, inline: the beam stubs make many of these counts a stem.)
inline int CountBlackInRecordNear(int from, int to, const std::int16_t* record, int& hint);

// Black pixels of `record` in each of the spans [edges[i], edges[i + 1])
// that follow one another (edges ascending), into counts[i]: what
// CountBlackInRecord gives each span, read in one walk over the runs.
void CountBlackInSpans(std::span<const int> edges, std::span<int> counts, const std::int16_t* record);

// The record after `record` in its run set: a record begins with its
// length in words.
template <class Word> Word* NextRunRecord(Word* record)
{
    return record + record[0];
}

// The offset in words, from the start of the set at `base`, of the record
// of the 16 lines from `line` rounded down to a multiple of 16: the set
// begins with these offsets, one 32-bit value for every 16 lines.
inline std::int32_t StripRecordOffset(const std::int16_t* base, int line)
{
    return reinterpret_cast<const std::int32_t*>(base)[line >> 4];
}

// The number of boundary pairs of a record, and its boundaries.
inline int RunPairs(const std::int16_t* record)
{
    // A shift: the length is never below the header's 8 words, and a
    // division would test the sign at every read.
    return (record[0] - 8) >> 1;
}
template <class Word> Word* RunBoundaries(Word* record)
{
    return record + 8;
}

namespace run_lookup
{

// A read this many pairs from the last steps there rather than searching.
inline constexpr int kNearPairs = 4;

// The first pair in [low, high) of the boundaries `b` whose end lies after
// `pos`, or `high` when there is none: a binary search over those ends.
inline int FirstPairEndingAfterIn(const std::int16_t* b, int low, int high, int pos)
{
    while (low < high) {
        const int mid = (low + high) / 2;
        if (b[2 * mid + 1] > pos)
            high = mid;
        else
            low = mid + 1;
    }
    return low;
}

// The first pair of `record` whose end lies after `pos`, or the pair count
// when there is none: a binary search over the pairs' ends.
inline int FirstPairEndingAfter(const std::int16_t* record, int pos)
{
    return FirstPairEndingAfterIn(RunBoundaries(record), 0, RunPairs(record), pos);
}

// FirstPairEndingAfter, searched only between the entries of `pos`'s step
// in `entries`, the record's line of its set's pair index; `pos` lies
// within the line (0 up to its length - 1).
inline int IndexedPairEndingAfter(const std::int16_t* record, const std::uint16_t* entries, int pos)
{
    const std::uint16_t* at = entries + (pos >> kPairIndexShift);
    return FirstPairEndingAfterIn(RunBoundaries(record), at[0], at[1], pos);
}

// FirstPairEndingAfter, stepped to from `hint` (a pair index of an
// earlier read, -1 for none) when the pair lies a few pairs away; `hint`
// takes the index found.
inline int PairEndingAfterNear(const std::int16_t* record, int pos, int& hint)
{
    const std::int16_t* b = RunBoundaries(record);
    const int pairs = RunPairs(record);
    int k = hint;
    if (k < 0 || k > pairs) {
        k = FirstPairEndingAfter(record, pos);
    } else if (k < pairs && b[2 * k + 1] <= pos) {
        // Forward: the pair ending after pos lies after the hint.
        int steps = 0;
        do {
            ++k;
        } while (k < pairs && b[2 * k + 1] <= pos && ++steps < kNearPairs);
        // Still short: the pair lies past the last one stepped over.
        if (k < pairs && b[2 * k + 1] <= pos)
            k = FirstPairEndingAfterIn(b, k + 1, pairs, pos);
    } else if (k > 0 && b[2 * k - 1] > pos) {
        // Backward: an earlier pair already ends after pos.
        int steps = 0;
        do {
            --k;
        } while (k > 0 && b[2 * k - 1] > pos && ++steps < kNearPairs);
        // Still past it: the pair lies before the last one stepped to.
        if (k > 0 && b[2 * k - 1] > pos)
            k = FirstPairEndingAfterIn(b, 0, k - 1, pos);
    }
    hint = k;
    return k;
}

// Black pixels of the record's pairs from pair k on, in [from, to), k the
// first pair ending after `from`: only that pair can start before `from`.
inline int CountBlackFrom(int k, int from, int to, const std::int16_t* record)
{
    const std::int16_t* b = RunBoundaries(record);
    const int pairs = RunPairs(record);
    if (k >= pairs || b[2 * k] >= to)
        return 0;
    int count = std::min<int>(b[2 * k + 1], to) - std::max<int>(b[2 * k], from);
    for (++k; k < pairs && b[2 * k] < to; ++k)
        count += std::min<int>(b[2 * k + 1], to) - b[2 * k];
    return count;
}

// The run of `record` holding `pos`, as FindRunInRecord gives it, with `k`
// the first pair ending after `pos`.
inline int RunAtPair(std::int16_t& pos, std::int16_t& end, const std::int16_t* record, int limit, int k)
{
    const std::int16_t* b = RunBoundaries(record);
    const int pairs = RunPairs(record);
    const int at = pos;
    const auto clip = [limit](int value) { return static_cast<std::int16_t>(std::min(value, limit)); };
    if (k >= pairs) {
        pos = end = clip(b[2 * pairs - 1]);
        return 1;
    }
    if (at < b[2 * k]) {
        pos = clip(k == 0 ? 0 : b[2 * k - 1]);
        end = clip(b[2 * k]);
        return 1;
    }
    pos = clip(b[2 * k]);
    end = clip(b[2 * k + 1]);
    return 0;
}

} // namespace run_lookup

inline int FindRunInRecordNear(std::int16_t& pos, std::int16_t& end, const std::int16_t* record, int limit,
                               int& hint)
{
    return run_lookup::RunAtPair(pos, end, record, limit, run_lookup::PairEndingAfterNear(record, pos, hint));
}

inline int CountBlackInRecordNear(int from, int to, const std::int16_t* record, int& hint)
{
    // Before the first run or past the last, the pairs from the one found
    // hold nothing in the span: only an empty span is told apart here (the
    // record's last boundary lies far from the runs a count reads).
    if (to <= from)
        return 0;
    return run_lookup::CountBlackFrom(run_lookup::PairEndingAfterNear(record, from, hint), from, to, record);
}
