#include "recognition/symbols/stroke_extents.h"

#include "recognition/symbols/run_reads.h"

#include <algorithm>

namespace
{

template <class Extent>
int FindRowOfWidestExtent(const CRecognitionPage& page, int x, int fromRow, int toRow, int latest,
                          int maxWidth, Extent extent)
{
    int bestRow = fromRow;
    int best = -1;
    for (int row = fromRow; row <= toRow; ++row) {
        const PageRun run = RowRunAt(page, x, row);
        const int reach = run.black && run.Width() < maxWidth ? extent(run) : 0;
        if (reach > best || (latest != 0 && reach == best)) {
            best = reach;
            bestRow = row;
        }
    }
    return bestRow;
}

} // namespace

int FindRowOfWidestLeftExtent(const CRecognitionPage& page, int x, int fromRow, int toRow, int latest,
                              int maxWidth)
{
    return FindRowOfWidestExtent(page, x, fromRow, toRow, latest, maxWidth,
                                 [x](const PageRun& run) { return std::min(run.end, x) - run.start; });
}

int FindRowOfWidestRightExtent(const CRecognitionPage& page, int x, int fromRow, int toRow, int latest,
                               int maxWidth)
{
    return FindRowOfWidestExtent(page, x, fromRow, toRow, latest, maxWidth,
                                 [x](const PageRun& run) { return run.end - std::max(run.start, x); });
}
