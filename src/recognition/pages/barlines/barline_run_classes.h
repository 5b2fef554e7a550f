#pragma once
// The run classifiers of the barline tests: each measures a line in the
// column counts of a window and classes it.
//
// A classifier reads the counts of a measured window (counts[0] belongs to
// the window's left column, as MeasureColumns leaves them) and finds the
// line by a central search: from the middle column it looks alternately one
// column further right and one further left for the first column whose
// count reaches its search threshold. The inner run is the stretch of
// columns around that column at the search threshold, the outer run the
// stretch around the inner run at the second threshold. x results are page
// pixels.

#include "recognition/pages/runs/barline_windows.h"

#include <cstdint>
#include <span>

class CRecognitionPage;

// Classes of a measured line.
inline constexpr int kRunNotFound = -1;  // no column reached the threshold
inline constexpr int kRunRejected = 0;
inline constexpr int kRunThin = 2;
inline constexpr int kRunThick = 4;
inline constexpr int kRunTooWide = 32;   // MeasureBarRun only

// The line at `threshold` (less a sixteenth at low resolution for the outer
// run): x and width of the outer run, classed thin up to g (2 RecUnit, 4
// when RecUnit <= 1), too wide beyond max(RecUnit, 3) + 2g, thick between.
// Nothing found: x the window's middle, width 0, class 0.
int MeasureBarRun(const CRecognitionPage& page, const WindowCounts& window, int threshold, int& x,
                  int& width, std::span<const std::int16_t> counts);

// Searches at max - 2 RecUnit (giving up a quarter of the width from the
// middle), outer run at `threshold`: rejected when the outer run is
// RecUnit + RecUnit/2 or more wider than the inner one, else thin below
// 2 RecUnit, thick below 4 RecUnit, rejected from there.
int MeasureCentralRun(const CRecognitionPage& page, const WindowCounts& window, int threshold,
                      int max, std::span<const std::int16_t> counts);

// The same search; x is the inner run's start and width the mean of the two
// runs' widths, classed as MeasureCentralRun classes.
int MeasureLineRun(const CRecognitionPage& page, const WindowCounts& window, int threshold, int max,
                   int& x, int& width, std::span<const std::int16_t> counts);

// The staff's own barline test at `threshold`: -1 when no column reaches
// it; a short line (max below half the height plus 4 RecUnit) with more
// columns near the mean than near the top is a grey blob (class 0);
// otherwise the outer run at 15/16 of the threshold (a sixteenth of that at
// low resolution) is thin below 2 RecUnit, rejected from 4 RecUnit, and
// thick between when most of its columns reach the window's height less
// 3 RecUnit.
int MeasureStaffBarRun(const CRecognitionPage& page, const WindowCounts& window, int threshold,
                       int max, int mean, int& x, int& width, std::span<const std::int16_t> counts);

// The twin the single-staff verifier uses: 0 where MeasureStaffBarRun gives
// -1, with x the window's middle and width 0.
int MeasureSingleStaffBarRun(const CRecognitionPage& page, const WindowCounts& window,
                             int threshold, int max, int mean, int& x, int& width,
                             std::span<const std::int16_t> counts);
