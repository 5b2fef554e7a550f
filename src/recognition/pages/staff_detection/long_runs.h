#pragma once
// The long runs of staff detection: long horizontal black runs near the
// middle of the page, merged into one entry per line, in the LongRunTable
// ("longRuns") of staff_work.h. FindStaves runs the steps below in the
// order they are declared.
//
// Entry 0 of the table is its header:
//
//   word  meaning
//   0     count: index of the last entry in use + 1 (0 when the scan found
//         none or failed); entries 1..count-1 are valid
//   1     mean x extent: the entries' extents summed, divided by the count
//   4     entries at the end of the scan
//   5     most frequent distance between neighbouring lines (0: none)
//   8     the smaller of the two most frequent distances (0: none)
//   9     merge distance of the merging step
//
// Entries 1..198, in increasing y:
//
//   word  meaning
//   0, 1  leftmost x reached by the line, and its row
//   2, 3  rightmost x reached, exclusive (the first white column after
//         the line), and its row
//   4, 5  start and end (exclusive) of the densest row's interval
//   6     the densest row: the line's y
//   7     the line's second row: word 6 unless the ends lie on clearly
//         different rows, when both take the mean of the end rows
//   8     slope, written when line-set assembly looks at the entry
//
// The steps read the page they are given (its RowRuns) and its recognition
// units; every x and row stays within the page.

#include "recognition/pages/staff_detection/staff_work.h"

#include <cstdint>

class CRecognitionPage;

// Header words.
inline constexpr int kLongRunCount = 0;
inline constexpr int kLongRunMeanExtent = 1;
inline constexpr int kLongRunScanned = 4;
inline constexpr int kLongRunDistance = 5;
inline constexpr int kLongRunSmallDistance = 8;
inline constexpr int kLongRunMergeDistance = 9;
// Entry words.
inline constexpr int kRunLeftX = 0;
inline constexpr int kRunLeftRow = 1;
inline constexpr int kRunRightX = 2;
inline constexpr int kRunRightRow = 3;
inline constexpr int kRunDenseStart = 4;
inline constexpr int kRunDenseEnd = 5;
inline constexpr int kRunRow = 6;
inline constexpr int kRunSecondRow = 7;
inline constexpr int kRunSlope = 8;

// Entries a table holds beside its header.
inline constexpr int kMaxLongRuns = kLongRunEntries - 2;

using LongRun = std::int16_t[kLongRunWords];

// The number of valid entries (count - 1, never negative).
int LongRunsInUse(const LongRunTable& table);
// Word 2 - word 0 of an entry.
inline int LongRunExtent(const LongRun& run)
{
    return run[kRunRightX] - run[kRunLeftX];
}
// Header word 1: the valid entries' extents summed, divided by the count
// (one more than the entries).
void UpdateMeanExtent(LongRunTable& table);
// The slope of an entry from its left end to its right end, in 1/1024
// (LineSlope); 0 for an entry without extent.
int LongRunSlope(const LongRun& run);
// sum / count rounded half away from zero; `count` must be positive.
inline int RoundedMean(int sum, int count)
{
    return sum >= 0 ? (sum + count / 2) / count : -((-sum + count / 2) / count);
}
// ((dy << 16) / dx) >> 6: a rise over a run in 1/1024, the division
// truncating toward zero and the shift rounding down. `dx` must not be 0.
int LineSlope(int dy, int dx);

// The slope of the line an entry stands on, in 1/1024, read along its ink
// from the middle of its densest interval outwards to where the line ends
// within the entry's extent. An end followed onto a beam or a slur lies
// rows away from the line, which makes the slope from end to end wrong;
// the course stays on the line. The slope from end to end when the line
// cannot be followed at all.
int LongRunCourseSlope(const CRecognitionPage& page, const LongRun& run);

// Brings back onto the line's course every end that following took more
// than two rows off it (a beam or a slur touching the line near its end),
// at the course's last black column; the mean extent is recomputed.
void KeepLongRunEndsOnCourse(const CRecognitionPage& page, LongRunTable& table);

// The scan of RowRuns from the top: dark border rows skipped, the main
// band and then the lower band, each row group that carries a line through
// the central band of the page becoming an entry followed outwards to its
// ends. Returns false, with the count 0, when more than 198 entries are
// needed; otherwise the count is the entries + 1 (0 for none) and header
// words 1 and 4 are set.
bool FindLongRuns(CRecognitionPage& page, LongRunTable& table);

// The column that halves the page's black pixels, from its column runs:
// where the long-run scan looks when no line crosses the page's middle
// (staves of a narrow scan, or of a page whose music all lies in its left
// half). The page's middle when the page holds no black.
int InkMiddleColumn(const CRecognitionPage& page);

// The width of the band the scan looks for a line in: 2 RecSixth.
int ProbeBandWidth(const CRecognitionPage& page);

// Searches `rows` rows from `firstRow` for a line crossing the band of
// ProbeBandWidth from column `column` with at least RecSixth black, as the
// scan does from the scan column, and fills `run` from it. False, `run`
// untouched, when there is none.
bool FindLineInRows(CRecognitionPage& page, int column, int firstRow, int rows, LongRun& run);

// Follows both ends of every entry along the page, up and down; true when
// an end moved, and the mean extent is then recomputed.
bool ExtendLongRunEnds(CRecognitionPage& page, LongRunTable& table);

// Drops the entries whose extent does not exceed `limit`.
void DropShortLongRuns(LongRunTable& table, int limit);
// The limit of the first drop: the mean extent over 8.
int FirstShortRunLimit(const LongRunTable& table);
// The limit of the second drop: the mean extent E over 5, 3 or 2 as E
// reaches half and two thirds of the page width.
int SecondShortRunLimit(const CRecognitionPage& page, const LongRunTable& table);

// Estimates the line distance from the distances of neighbouring wide
// entries (header word 9 and the merge distance) and merges entries that
// lie on one line.
void MergeLongRuns(const CRecognitionPage& page, LongRunTable& table);
// The spacing estimate of the merging step: 0 when there is none.
int EstimateLineDistance(const CRecognitionPage& page, const LongRunTable& table);

// Clusters the distances between neighbouring entries (header words 5 and
// 8) and drops the entries that lie far from both neighbours.
void DropIsolatedLongRuns(const CRecognitionPage& page, LongRunTable& table);
