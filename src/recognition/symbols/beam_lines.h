#pragma once
// Reading beam lines beside a stem: black pixels in bands parallel to a
// beam's slope, a line searched band by band, and the reach of a line's
// middle row. Page pixels, y downwards; the page is read through its
// column runs.

#include <cstdint>

class CLocStaveParams;
class CRecognitionPage;

// Black-pixel counts of the slanted band of columns x .. x + n - 1 (those on
// the page): column i from row y + round(i slope) for `height` rows, clipped
// to the page. Writes counts[i] for each column on the page and returns how
// many; min, max and the rounded mean over them (all 0 when none).
int MeasureSlantedRuns(const CRecognitionPage& page, int x, int y, int n, int height, double slope,
                       std::int16_t* counts, int& min, int& max, int& mean);

// Columns walked from x in direction dx (on the page) while the column at
// the line's row (through (x, y) with `slope`) is black for at least
// (3 thickness + 2) / 4 rows.
int MeasureStubRun(const CRecognitionPage& page, int x, int y, int thickness, double slope, int dx);

// A beam line between columns xFrom and xTo, searched from row yA towards
// yB and beyond in quarter-line bands parallel to `slope`. 1 when one is
// found that runs on outward: yA becomes its first row (in the search's
// direction), yB moves by as much, yOut is its far edge. 0 otherwise, or
// when the rows or the columns lie fewer than 4 apart. Transfer buffer 4 of
// `params` takes the profile of twice the span.
int FindBeamLine(const CRecognitionPage& page, int& yA, int& yB, int& yOut, int xFrom, int xTo,
                 double slope, const CLocStaveParams& params);
