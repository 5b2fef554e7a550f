#pragma once
// FindDotInRect: a small, round, solid figure (a dot: minWidth to maxWidth
// across both ways, convex in outline) inside a rectangle of the page.
//
// rowCounts receives one black count per row of rect; edges receives the
// left and right edge of every row the row sweep records (pairs of 16-bit
// values), so it must hold two values per row of the traced figure (at most
// three times rect's height). The callers lend transfer buffers 5 and 4.
// With rightMargin positive, a dot must end left of rect.right - rightMargin.
//
// Returns the dot's rightmost recorded edge in the low 16 bits (a caller
// looking for several dots in a row starts its next window there) and its
// box {left, top, right, bottom + 1} in `found`; 0 when there is none.

#include "store/srect.h"

#include <cstdint>
#include <span>

class CRecognitionPage;

// Acceptance of a traced figure by its outline: weight of moves against a
// convex outline at most 0.3 of the perimeter measure, moves along it at
// least 0.16 of it, and their difference at least 0.05 of it.
inline constexpr double kDotMaxAgainst = 0.3;
inline constexpr double kDotMinAlong = 0.16;
inline constexpr double kDotMinMargin = 0.05;
// The stave's transfer buffers its callers lend for the rows and the edges.
inline constexpr int kDotRowsTransferBuffer = 5;
inline constexpr int kDotEdgesTransferBuffer = 4;

int FindDotInRect(const CRecognitionPage& page, const SRect& rect, std::int16_t* rowCounts, std::int16_t* edges,
                  int minWidth, int maxWidth, int rightMargin, SRect& found);

// Whether the found figure stands alone: the ring `gap` pixels wide round
// it is white but for at most kDotRingInk of it, rows a line crosses whole
// left out (a natural's thick bar, joined to its strokes, is no dot).
inline constexpr double kDotRingInk = 0.1;
bool DotStandsAlone(const CRecognitionPage& page, const SRect& figure, int gap);

// Whether the found figure is the end of another sign cut off at a staff
// line: its top or bottom edge lies within the line's rows (`lineRows`,
// each a line's middle row, `thickness` rows thick) and ink goes on in its
// middle column right beyond the line. A note's dot stands in a space clear
// of the lines; a fingering's digit or an accidental's stem crossing a line
// leaves such a piece on either side.
bool DotCutAtAStaffLine(const CRecognitionPage& page, const SRect& figure, std::span<const int> lineRows,
                        int thickness);

// Whether the found figure is a piece of an upright stroke running through
// the window it was found in (the next note's stem, where a scan's stem is
// a pixel wider over a few rows): ink goes on above and below it within
// its columns. A dot stands clear of the ink above and below it.
bool DotOnAStroke(const CRecognitionPage& page, const SRect& figure);
