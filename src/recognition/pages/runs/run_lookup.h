#pragma once
// Reading the run sets of a page: the record of a row or column, the run
// that holds a position, and black counts.
//
// Positions are signed 16-bit page coordinates. Positions outside the page
// give white, empty results; the readers never fail.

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
int FindRunInRecordNear(std::int16_t& pos, std::int16_t& end, const std::int16_t* record, int limit, int& hint);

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
// earlier read of the record steps there instead of searching.
int CountBlackInRecordNear(int from, int to, const std::int16_t* record, int& hint);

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

// The number of boundary pairs of a record, and its boundaries.
inline int RunPairs(const std::int16_t* record)
{
    return (record[0] - 8) / 2;
}
inline const std::int16_t* RunBoundaries(const std::int16_t* record)
{
    return record + 8;
}
