#pragma once
// The line sets of staff detection (LineSet, staff_work.h): the words of
// the header and of a line entry, and reading and writing a line's points.
//
// Invariant: the points of a line lie in increasing x, between words 4 and
// 39 of its entry (kLinePointsBegin <= first < end <= kLinePointsEnd), two
// words a point. Right ends are exclusive: a line's last point lies on the
// first white column after it.

#include "recognition/pages/staff_detection/long_runs.h"
#include "recognition/pages/staff_detection/staff_work.h"

#include <cstdint>

class CRecognitionPage;

// Header words (entry 0).
inline constexpr int kSetFirst = 0;   // first line entry
inline constexpr int kSetEnd = 1;     // one past the last
inline constexpr int kSetSpacing = 2; // line spacing
// The outer (leftmost) cluster of line starts: x, lines in it, its last line.
inline constexpr int kSetStartX = 4;
inline constexpr int kSetStartLines = 5;
inline constexpr int kSetStartLine = 6;
// The next start cluster to the right.
inline constexpr int kSetNextStartX = 8;
inline constexpr int kSetNextStartLines = 9;
inline constexpr int kSetNextStartLine = 10;
// The outer (rightmost) cluster of line ends: x, lines in it, the line that
// opened it.
inline constexpr int kSetEndX = 12;
inline constexpr int kSetEndLines = 13;
inline constexpr int kSetEndLine = 14;
// The next end cluster to the left.
inline constexpr int kSetNextEndX = 16;
inline constexpr int kSetNextEndLines = 17;
inline constexpr int kSetNextEndLine = 18;

// Line entries.
inline constexpr int kFirstLineEntry = 1;
inline constexpr int kLineEntryLimit = kLineSetEntries; // entries 1..14
// Line words: first point's word, one past the last point's, the long run
// it came from (0 for a line that did not), that run's slope.
inline constexpr int kLineFirst = 0;
inline constexpr int kLineEnd = 1;
inline constexpr int kLineRun = 2;
inline constexpr int kLineSlope = 3;
inline constexpr int kLinePointsBegin = 4;
inline constexpr int kLinePointsEnd = kLineSetWords;
// A new line's four points: its left end, the start and the end of its
// densest row, its right end.
inline constexpr int kLineNewFirst = 18;
inline constexpr int kLineNewEnd = 26;
inline constexpr int kLineDenseStartWord = 20;
inline constexpr int kLineDenseEndWord = 22;

using LineEntry = std::int16_t[kLineSetWords];

struct LinePoint {
    int x = 0;
    int y = 0;
};

inline int LineFirstWord(const LineEntry& line)
{
    return line[kLineFirst];
}
inline int LineEndWord(const LineEntry& line)
{
    return line[kLineEnd];
}
// Point words in use: twice the number of points.
inline int LinePointWords(const LineEntry& line)
{
    return line[kLineEnd] - line[kLineFirst];
}
inline LinePoint PointAt(const LineEntry& line, int word)
{
    return LinePoint{line[word], line[word + 1]};
}
inline LinePoint FirstPoint(const LineEntry& line)
{
    return PointAt(line, line[kLineFirst]);
}
inline LinePoint LastPoint(const LineEntry& line)
{
    return PointAt(line, line[kLineEnd] - 2);
}
void SetPoint(LineEntry& line, int word, int x, int y);
// The x extent of a line: last point x - first point x.
inline int LineExtent(const LineEntry& line)
{
    return LastPoint(line).x - FirstPoint(line).x;
}
// The line's densest row: the y of the start of its densest row.
inline int LineDenseRow(const LineEntry& line)
{
    return line[kLineDenseStartWord + 1];
}

// The y of the line at `x`: linear between its points (products first,
// truncating), the first point's y before it and the last point's beyond.
int LineYAt(const LineEntry& line, int x);

// A line taken from a long run: its four points, the left end moved
// RecSixth further left when it lies no more than RecSixth / 2 before the
// densest row's start and the page has black in the RecSixth beyond it
// (near its row), the right end RecSixth further right likewise (within
// the page).
void LineFromLongRun(const CRecognitionPage& page, LineEntry& line, const LongRun& run,
                     int runIndex);

// Moves the end point of `line` on `side` (0 left, 1 right) to (x, y),
// dropping the points next to it that the new end passes, so that the
// points stay in increasing x; a line keeps at least two points.
void SetLineEnd(LineEntry& line, int side, int x, int y);

// The line that header word `word` of the set names (a cluster's line),
// kept within the set's lines.
int ClusterLineOf(const LineSet& set, int word);

// Number of lines of a set (end - first).
inline int SetLineCount(const LineSet& set)
{
    return set.entries[0][kSetEnd] - set.entries[0][kSetFirst];
}
