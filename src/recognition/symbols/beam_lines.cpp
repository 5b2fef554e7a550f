// Reading beam lines beside a stem through the page's column runs: slanted
// band counts, the reach of a line's middle row, and the band-by-band line
// search.

#include "recognition/symbols/beam_lines.h"

#include "recognition/pages/page/recognition_page.h"
#include "recognition/pages/runs/run_lookup.h"
#include "recognition/symbols/loc_beam.h"
#include "recognition/symbols/loc_stave_params.h"
#include "recognition/symbols/rounding.h"
#include "recognition/symbols/run_reads.h"
#include "recognition/symbols/slanted_columns.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace
{

// The rows and the columns of a search lie at least 4 apart.
constexpr int kMinSearchExtent = 4;
// Bands measured in one search, alternately from two bases.
constexpr int kSearchBands = 20;
// The line has started from the fifth band on ...
constexpr int kFirstStartBand = 4;
// ... when three adjacent bands hold at least 12 / 5 of a band's height
// of ink per column together (four fifths of them black).
constexpr int kStartInkFifths = 12;
// A line ending within the first third of the span is rejected.
constexpr int kMinLineThirds = 3;
// More than (span + 4) / 8 stray columns reject a line.
constexpr int kStrayEighths = 8;

} // namespace

int MeasureSlantedRuns(const CRecognitionPage& page, int x, int y, int n, int height, double slope,
                       std::int16_t* counts, int& min, int& max, int& mean)
{
    return CSlantedColumns(page, x, n, slope).Measure(y, height, counts, min, max, mean);
}

int MeasureStubRun(const CRecognitionPage& page, int x, int y, int thickness, double slope, int dx)
{
    // A column carries the line when three quarters of its thickness is black.
    const int rows = (3 * thickness + 2) / 4;
    int walked = 0;
    for (int column = x; column >= 0 && column < page.Width(); column += dx) {
        const PageRun run = ColumnRunAt(page, column, BeamYAt(column, {x, y}, slope));
        if (!run.black || run.Width() < rows)
            break;
        ++walked;
    }
    return walked;
}

int FindBeamLine(const CRecognitionPage& page, int& yA, int& yB, int& yOut, int xFrom, int xTo,
                 double slope, const CLocStaveParams& params)
{
    if (std::abs(yB - yA) < kMinSearchExtent || std::abs(xTo - xFrom) < kMinSearchExtent)
        return 0;
    std::int16_t* counts = params.GetTrBuf(4);
    const int d = yA < yB ? yB - yA + 2 : yB - yA - 2;
    const int band = d / 4;
    const int height = std::abs(band);
    const int span = std::abs(xTo - xFrom);
    // The bands are read from the span's left end.
    const int left = std::min(xFrom, xTo);
    const int shift = xTo < xFrom ? RoundHalfUp((xTo - xFrom) * slope) : 0;
    int min = 0;
    int max = 0;
    int inks[kSearchBands] = {};
    int start = 0;
    bool started = false;
    // The bands lie over the same columns, a few rows apart: their rows
    // are summed once.
    CSlantedColumns bands(page, left, span, slope);
    int firstRow = 0;
    int endRow = 0;
    for (int k = 0; k < kSearchBands; ++k) {
        const int base = yA + shift + (k % 2 == 0 ? 0 : d / 8) + (k / 2) * band;
        const int top = band >= 0 ? base : base + band;
        firstRow = k == 0 ? top : std::min(firstRow, top);
        endRow = k == 0 ? top + height : std::max(endRow, top + height);
    }
    bands.SumRows(firstRow, endRow);
    for (int k = 0; k < kSearchBands; ++k) {
        const int base = yA + shift + (k % 2 == 0 ? 0 : d / 8) + (k / 2) * band;
        const int top = band >= 0 ? base : base + band;
        bands.Measure(top, height, counts, min, max, inks[k]);
        if (k < kFirstStartBand)
            continue;
        const bool inked = inks[k] + inks[k - 2] + inks[k - 4] >= (kStartInkFifths * height + 4) / 5;
        if (!inked) {
            if (started)
                break;
            continue;
        }
        if (!started) {
            const int first = k - kFirstStartBand;
            start = yA + (first % 2 == 0 ? 0 : d / 8) + (first / 2) * band;
            started = true;
        }
        yOut = yA + (k % 2 == 0 ? 0 : d / 8) + (k / 2 + 1) * band;
    }
    if (!started)
        return 0;
    yB += start - yA;
    yA = start;

    // The line must run on outward over a third of the span, and little ink
    // may lie beside it beyond its end.
    const int dx = xTo < xFrom ? -1 : 1;
    const int far = std::clamp(2 * xTo - xFrom, 0, page.Width() - 1);
    const int from = std::min(xFrom, far);
    const int columns = std::abs(far - xFrom) + 1;
    const int top = std::min(yA, yB) + BeamYAt(from, {xFrom, 0}, slope);
    const int lineHeight = std::abs(yB - yA);
    int mean = 0;
    const int measured =
        MeasureSlantedRuns(page, from, top, columns, lineHeight, slope, counts, min, max, mean);
    int lineEnd = measured;
    int strays = 0;
    bool gapBefore = false;
    for (int i = 0; i < measured; ++i) {
        const int black = counts[dx > 0 ? i : measured - 1 - i];
        const bool gap = 2 * black < lineHeight;
        if (lineEnd == measured) {
            if (gap && gapBefore) {
                lineEnd = i - 1;
                --strays; // the first gap of the pair was the line's end, no single gap
                continue;
            }
            if (gap)
                ++strays;
            gapBefore = gap;
            continue;
        }
        if (2 * black > lineHeight)
            ++strays;
    }
    if (lineEnd < span / kMinLineThirds || strays > (span + 4) / kStrayEighths)
        return 0;
    return 1;
}
