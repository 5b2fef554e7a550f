#include "recognition/pages/staff_detection/long_runs.h"

#include "recognition/pages/page/recognition_page.h"
#include "recognition/pages/runs/run_lookup.h"
#include "recognition/pages/runs/run_measures.h"

namespace
{

// An end is followed until this many RecUnit rows in a row bring no
// progress.
constexpr int kEndFollowUnits = 2;

// Which end of a line.
enum class RunSide { Left, Right };

struct RunEnd {
    int x = 0;   // left: the first black column; right: the first white after
    int row = 0;
};

// Probes one row for a black run beyond `end`: at the end's column, then
// RecSixth / 2 and RecSixth outwards (plain runs, longer than RecSixth / 2,
// and longer than RecSixth for the farthest). Moves `end` to the outer edge
// of the first run that reaches beyond it.
bool ProbeRow(CRecognitionPage& page, int row, RunEnd& end, RunSide side)
{
    std::int16_t* record = RowRecord(page, row, PageRowRuns(page));
    const int half = page.RecSixth() / 2;
    const int offsets[3] = {0, half, page.RecSixth()};
    const int longer[3] = {half, half, page.RecSixth()};
    // The last black column of a right end.
    const int at = side == RunSide::Left ? end.x : end.x - 1;
    for (int k = 0; k < 3; ++k) {
        const int x = side == RunSide::Left ? at - offsets[k] : at + offsets[k];
        std::int16_t runEnd = 0;
        const int length = BlackRunAt(page, record, x, runEnd);
        if (length <= longer[k])
            continue;
        const int outer = side == RunSide::Left ? runEnd - length : runEnd;
        if (side == RunSide::Left ? outer < end.x : outer > end.x) {
            end = RunEnd{outer, row};
            return true;
        }
    }
    return false;
}

// Follows an end row by row in direction `step` (-1 up, +1 down) from its
// own row.
RunEnd FollowEnd(CRecognitionPage& page, RunEnd start, int step, RunSide side)
{
    const int height = page.Height();
    const int patience = kEndFollowUnits * page.RecUnit();
    RunEnd end = start;
    int misses = 0;
    for (int row = start.row; row >= 0 && row < height && misses < patience; row += step)
        misses = ProbeRow(page, row, end, side) ? 0 : misses + 1;
    return end;
}

// Extends one end of `run`; true when it moved.
bool ExtendEnd(CRecognitionPage& page, LongRun& run, RunSide side)
{
    const int xWord = side == RunSide::Left ? kRunLeftX : kRunRightX;
    const int rowWord = side == RunSide::Left ? kRunLeftRow : kRunRightRow;
    const RunEnd start{run[xWord], run[rowWord]};
    const RunEnd up = FollowEnd(page, start, -1, side);
    const RunEnd down = FollowEnd(page, start, 1, side);
    const bool downFarther = side == RunSide::Left ? down.x < up.x : down.x > up.x;
    const RunEnd best = downFarther ? down : up;
    if (best.x == start.x)
        return false;
    run[xWord] = static_cast<std::int16_t>(best.x);
    run[rowWord] = static_cast<std::int16_t>(best.row);
    return true;
}

} // namespace

bool ExtendLongRunEnds(CRecognitionPage& page, LongRunTable& table)
{
    if (PageRowRuns(page) == nullptr)
        return false;
    const int count = table.entries[0][kLongRunCount];
    bool moved = false;
    for (int i = 1; i < count; ++i) {
        moved = ExtendEnd(page, table.entries[i], RunSide::Left) || moved;
        moved = ExtendEnd(page, table.entries[i], RunSide::Right) || moved;
    }
    if (moved)
        UpdateMeanExtent(table);
    return moved;
}
