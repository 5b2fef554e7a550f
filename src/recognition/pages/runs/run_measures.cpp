/*
 * Answers how much black lies at a point, along a row from its run record and down a column
 * through GetRunAt. The row measures view a record through RecordPairs, find the pair at x with
 * PairAt, and return a length from a start and a clipped end. Clipping writes into the record
 * itself, so a later read of that record sees the shortened end. The column measures share one
 * loop, which adds close neighbours when its bridge is above zero.
 */
#include "recognition/pages/runs/run_measures.h"

#include "recognition/pages/page/recognition_page.h"
#include "recognition/pages/runs/run_lookup.h"

#include <algorithm>

namespace
{

// The pairs of a row record: pair k is black [start(k), stop(k)); an empty
// closing pair holds no run.
struct RecordPairs {
    // Points into the record and is no copy, so a write through it changes the record.
    std::int16_t* b;
    int count;
    int start(int k) const { return b[2 * k]; }
    int stop(int k) const { return b[2 * k + 1]; }
    int length(int k) const { return stop(k) - start(k); }
    // The bounds test comes first, so callers may ask about k - 2 or k + 1 unchecked, provided
    // they do so before reading that pair's length.
    bool run(int k) const { return k >= 0 && k < count && length(k) > 0; }
};

RecordPairs PairsOf(std::int16_t* record)
{
    return RecordPairs{RunBoundaries(record), RunPairs(record)};
}

// The first pair whose end lies after x.
int PairAt(const RecordPairs& p, int x)
{
    int k = 0;
    // Ends are exclusive: with a run [10, 40), x = 39 stops here and x = 40 moves on. Past the
    // last pair the result is `count`, which run() rejects.
    while (k < p.count && p.stop(k) <= x)
        ++k;
    return k;
}

// Clips the extent's end, held in pair `last`, to the page width and writes
// a clipped end back; returns the end.
std::int16_t ClipEnd(RecordPairs& p, int last, int width)
{
    if (p.stop(last) > width)
        p.b[2 * last + 1] = static_cast<std::int16_t>(width);
    return p.b[2 * last + 1];
}

// Whether a white gap may join two runs of `a` and `b` pixels.
bool Joins(int gap, int limit, int a, int b)
{
    // The gap must be under twice each run: a gap of 5 joins runs of 3 and 20 but not 2 and 20,
    // since 5 < 4 fails.
    return gap < limit && gap < 2 * a && gap < 2 * b;
}

} // namespace

int BridgedBlackRunAt(const CRecognitionPage& page, std::int16_t* record, int x, std::int16_t& end)
{
    if (record == nullptr || x < 0 || x >= page.Width())
        return 0;
    RecordPairs p = PairsOf(record);
    const int k = PairAt(p, x);
    if (!p.run(k))
        return 0;
    const int dpi = page.RecDpi();
    const int wide = dpi / kWideGapDivisor;
    const int narrow = dpi / kNarrowGapDivisor;
    int first = k;
    int last = k;
    if (x < p.start(k)) {
        // In the white gap before run k: joined only when narrow and both
        // runs beside it are at least twice as long.
        const int gap = p.start(k) - (k > 0 ? p.stop(k - 1) : 0);
        // Stricter than Joins: here each run must be at least twice the gap, so a gap of 4 needs
        // runs of 8. Before the first run, k - 1 is -1 and run() ends the test.
        if (!p.run(k - 1) || gap >= narrow || p.length(k - 1) < 2 * gap || p.length(k) < 2 * gap)
            return 0;
        first = k - 1;
    } else if (p.length(k) <= dpi / kLongRunDivisor) {
        int black = p.length(k);
        int gaps = 0;
        const auto join = [&](int outer, int gap) {
            black += p.length(outer);
            gaps += gap;
        };
        if (p.run(k - 1) && Joins(p.start(k) - p.stop(k - 1), wide, p.length(k), p.length(k - 1))) {
            join(k - 1, p.start(k) - p.stop(k - 1));
            first = k - 1;
            // The second neighbour is tried only past a first one of at least `wide`, so a chain
            // of specks cannot stretch the extent.
            if (p.length(k - 1) >= wide && p.run(k - 2) &&
                Joins(p.start(k - 1) - p.stop(k - 2), wide, p.length(k - 1), p.length(k - 2))) {
                join(k - 2, p.start(k - 1) - p.stop(k - 2));
                first = k - 2;
            }
        }
        if (p.run(k + 1) &&
            Joins(p.start(k + 1) - p.stop(k), narrow, p.length(k), p.length(k + 1))) {
            join(k + 1, p.start(k + 1) - p.stop(k));
            last = k + 1;
            if (p.length(k + 1) >= wide && p.run(k + 2) &&
                Joins(p.start(k + 2) - p.stop(k + 1), wide, p.length(k + 1), p.length(k + 2))) {
                join(k + 2, p.start(k + 2) - p.stop(k + 1));
                last = k + 2;
            }
        }
        // At 300 dpi, a run of 6 with neighbours of 5 across gaps of 9 and 8 passes each Joins
        // test, but 17 white against 16 black drops it back to the run alone.
        if (gaps >= black)
            first = last = k;
    }
    end = ClipEnd(p, last, page.Width());
    return end - p.start(first);
}

int BlackRunAt(const CRecognitionPage& page, std::int16_t* record, int x, std::int16_t& end)
{
    if (record == nullptr || x < 0 || x >= page.Width())
        return 0;
    RecordPairs p = PairsOf(record);
    const int k = PairAt(p, x);
    // PairAt also returns the pair after a white x, so the start has to be checked too.
    if (!p.run(k) || x < p.start(k))
        return 0;
    end = ClipEnd(p, k, page.Width());
    return end - p.start(k);
}

namespace
{

void MeasureColumns(const CRecognitionPage& page, int first, int end, int row, int gapRows,
                    int tolerance, std::int16_t* lengths, int& max, int& min)
{
    max = 0;
    // Starts at the largest 16-bit value so that the first column replaces it; with no column it
    // stays 0.
    min = first < end ? 0x7FFF : 0;
    // Both limits must hold, so the smaller decides; zero turns off both neighbour lookups.
    const int bridge = std::min(gapRows, tolerance);
    for (int x = first; x < end; ++x) {
        std::int16_t top = static_cast<std::int16_t>(row);
        std::int16_t bottom = 0;
        int length = 0;
        if (GetRunAt(page, x, top, bottom) == 0) {
            length = bottom - top;
            // The runs just above and below, across a short white gap.
            std::int16_t gapTop = static_cast<std::int16_t>(top - 1);
            std::int16_t gapEnd = 0;
            // A white gap that reaches row 0 has no run above it, hence the last test.
            if (bridge > 0 && top > 0 && GetRunAt(page, x, gapTop, gapEnd) == 1 &&
                gapEnd - gapTop <= bridge && gapTop > 0) {
                std::int16_t above = static_cast<std::int16_t>(gapTop - 1);
                std::int16_t aboveEnd = 0;
                // Only black is added, unlike the row measure, which counts gaps: a run of 10 rows
                // with 8 more across a gap of 2 gives 18, not 20.
                if (GetRunAt(page, x, above, aboveEnd) == 0)
                    length += aboveEnd - above;
            }
            std::int16_t gapStart = bottom;
            if (bridge > 0 && GetRunAt(page, x, gapStart, gapEnd) == 1 &&
                gapEnd - gapStart <= bridge && gapEnd < page.Height()) {
                std::int16_t below = gapEnd;
                std::int16_t belowEnd = 0;
                if (GetRunAt(page, x, below, belowEnd) == 0)
                    length += belowEnd - below;
            }
        }
        lengths[x - first] = static_cast<std::int16_t>(length);
        max = std::max(max, length);
        min = std::min(min, length);
    }
}

} // namespace

void MeasureColumnRuns(const CRecognitionPage& page, int first, int end, int row,
                       std::int16_t* lengths, int& max, int& min)
{
    MeasureColumns(page, first, end, row, 0, 0, lengths, max, min);
}

void MeasureColumnRunsBridged(const CRecognitionPage& page, int first, int end, int row,
                              int gapRows, int tolerance, std::int16_t* lengths, int& max, int& min)
{
    MeasureColumns(page, first, end, row, gapRows, tolerance, lengths, max, min);
}
