#pragma once
// Lengths of black runs at a point, for the staff detection's long-run scan
// and line extension and for the sign scorers' vertical runs.

#include <cstdint>

class CRecognitionPage;

// Joining thresholds of the bridged measure, in fractions of RecDpi.
inline constexpr int kLongRunDivisor = 8;   // a run longer than RecDpi/8 stands alone
inline constexpr int kWideGapDivisor = 16;  // RecDpi/16: the left gaps, the right second
                                            // gap and the shortest joinable neighbour
inline constexpr int kNarrowGapDivisor = 32; // RecDpi/32: the right first gap, and a
                                             // white gap at x that two runs bridge

// The bridged run measure at `x` of the row record `record`: a black run
// longer than RecDpi/8 counts alone; a shorter one is joined with up to two
// neighbours on each side across short gaps (unless the gaps inside the
// joined extent add up to at least its black), and a white gap shorter than
// RecDpi/32 between two runs at least twice its length joins them. Returns
// the extent's length from its first start to its last end, gaps included,
// and its end in `end`; 0 when x lies in white that joins nothing, or
// outside 0..Width-1. An end past the page width is clipped to it, and the
// clipped end is written back into the record. `record` is a row record of
// `page`, whose width and resolution the measure reads.
int BridgedBlackRunAt(const CRecognitionPage& page, std::int16_t* record, int x, std::int16_t& end);

// The plain measure: the length of the black run at `x` and its end
// (clipped and written back the same way); 0, with `end` untouched, when x
// lies in white or outside 0..Width-1.
int BlackRunAt(const CRecognitionPage& page, std::int16_t* record, int x, std::int16_t& end);

// For each column from `first` to `end` - 1 of `page`, the length of the
// black run through `row` (0 where the pixel is white) into `lengths`; the
// longest and shortest go to `max` and `min` (0 for no column).
void MeasureColumnRuns(const CRecognitionPage& page, int first, int end, int row,
                       std::int16_t* lengths, int& max, int& min);

// The same, each run extended by the black run just above it and the one
// just below it when the white gap between them is at most `gapRows` rows
// and at most `tolerance` rows.
void MeasureColumnRunsBridged(const CRecognitionPage& page, int first, int end, int row,
                              int gapRows, int tolerance, std::int16_t* lengths, int& max,
                              int& min);
