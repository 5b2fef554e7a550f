/*
 * Measures, row by row, how far the black run through a column extends to one side, and keeps the
 * best row; the two public functions share one scan and differ only in the measure they pass it.
 */
#include "recognition/symbols/stroke_extents.h"

#include "recognition/symbols/run_reads.h"

#include <algorithm>

namespace
{

template <class Extent>
int FindRowOfWidestExtent(CRowRunCache& rows, int x, int fromRow, int toRow, int latest, int maxWidth,
                          Extent extent)
{
    int bestRow = fromRow;
    // Below a reach of 0, so fromRow is taken first even when white; if no row has any reach,
    // `latest` then gives toRow, otherwise fromRow stays.
    int best = -1;
    for (int row = fromRow; row <= toRow; ++row) {
        const PageRun run = rows.At(x, row);
        const int reach = run.black && run.Width() < maxWidth ? extent(run) : 0;
        if (reach > best || (latest != 0 && reach == best)) {
            best = reach;
            bestRow = row;
        }
    }
    return bestRow;
}

// The reach of a run left (right) of x.
auto LeftOf(int x)
{
    // With x = 14, a run from 10 to 20 reaches 4 to the left and, in RightOf, 6 to the right.
    return [x](const PageRun& run) { return std::min(run.end, x) - run.start; };
}
auto RightOf(int x)
{
    return [x](const PageRun& run) { return run.end - std::max(run.start, x); };
}

} // namespace

int FindRowOfWidestLeftExtent(CRowRunCache& rows, int x, int fromRow, int toRow, int latest, int maxWidth)
{
    return FindRowOfWidestExtent(rows, x, fromRow, toRow, latest, maxWidth, LeftOf(x));
}

int FindRowOfWidestRightExtent(CRowRunCache& rows, int x, int fromRow, int toRow, int latest, int maxWidth)
{
    return FindRowOfWidestExtent(rows, x, fromRow, toRow, latest, maxWidth, RightOf(x));
}
