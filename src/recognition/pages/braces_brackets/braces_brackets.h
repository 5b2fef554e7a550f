#pragma once
// Braces and brackets at the start of the systems: the curly brace and the
// square bracket that group staves, found at the left of every staff and in
// the space between the staves of a system, written into the BraceWord and
// BracketWord of the staff records (kBracketToNext on the upper staff,
// kBracketToPrevious on the lower).

#include "recognition/pages/runs/barline_windows.h"

#include <cstdint>
#include <span>

class CRecognitionPage;

// The work arrays of the search hold this many counts; its windows are
// clipped to them.
inline constexpr int kBraceWorkCounts = 2000;

// Up to four segments (stretches of dark columns) of a window, as (start,
// end) column pairs. They are written from the end of the table towards its
// start, so that from the first filled entry on they read from left to
// right; entry 0 holds the index of the first filled entry (10: none).
struct SegmentTable {
    static constexpr int kEntries = 10;
    static constexpr int kEmpty = kEntries;
    std::int16_t entries[kEntries] = {kEmpty};

    int First() const { return entries[0]; }
    int SegmentCount() const { return (kEntries - First()) / 2; }
    // Segment i from the left: its start and end columns.
    int Start(int i) const { return entries[First() + 2 * i]; }
    int End(int i) const { return entries[First() + 2 * i + 1]; }
};

// Searches every staff of `page` (and the space above every
// staff joined to the one above) and writes their BraceWord and
// BracketWord, clearing them (and the value after each) first. Returns 1.
int FindBracesAndBrackets(CRecognitionPage& page);

// Records the segments of `counts` (counts[k] belonging to the window's
// column left + k) from column `start` leftwards: runs of columns at or
// above `threshold`, each widened over the falling tails of the counts on
// both sides. Continues at table.entries[0] and stops when the table is
// full or the window's left is passed. Returns 1.
int TraceEdgeSegments(SegmentTable& table, std::span<const std::int16_t> counts,
                      const BarWindow& window, int start, int threshold);

// Whether the cumulative profile of a window (entry k: the columns whose
// count is at least k, `profile` holding one entry per row) has the shape
// of a brace at a staff, and in the space between two staves.
bool IsBraceProfile(const CRecognitionPage& page, const BarWindow& window,
                    std::span<const std::int16_t> profile);
bool IsBraceGapProfile(const CRecognitionPage& page, const BarWindow& window,
                       std::span<const std::int16_t> profile);
