#pragma once
// The column operations of the measure-start scan: projections of a band
// into a work list, the subtraction of one projection from another, the
// runs of a projection at or above a threshold, the rectangles a band
// leaves out, and the merge of three sorted column lists.

#include "recognition/pages/key_signatures/sign_records.h"
#include "store/srect.h"

#include <cstdint>
#include <span>

class CRecognitionPage;

struct ProjectionStats {
    int count = 0; // columns (rows) projected; 0 when none fit
    int min = 0;
    int max = 0;
    int mean = 0;
};

// The black count of each column (row) of `rect` into counts[0..]: zeros for
// a rectangle that is empty or does not lie inside the page, and nothing
// (count 0) when `counts` is too short for it.
ProjectionStats ProjectColumns(const CRecognitionPage& page, const SRect& rect,
                               std::span<std::int16_t> counts);
ProjectionStats ProjectRows(const CRecognitionPage& page, const SRect& rect,
                            std::span<std::int16_t> counts);

// Subtracts the column projection `part` of `partRect` from `target`, the
// column projection of `targetRect`, over the columns both span; nothing
// when they do not meet.
void SubtractProjection(std::span<std::int16_t> target, const SRect& targetRect,
                        std::span<const std::int16_t> part, const SRect& partRect);

// Appends to `list` the runs of counts[0..n) at or above `threshold` as
// column items (x0 + start, length, largest count, 0); a run ends at the
// first count below the threshold or at n. Items that do not fit are
// dropped. Returns the number appended.
int AppendProjectionRuns(RectList& list, std::span<const std::int16_t> counts, int n, int x0,
                         int threshold);

// Where an exclusion rectangle's clipped part lies in the band: from the
// band's top to the rectangle's bottom (chord diagrams above the staff), or
// from the rectangle's top to the band's bottom.
enum class ExclusionReach { FromBandTop, ToBandBottom };

// Removes from `counts`, the column projection of `band`, the ink of the
// rectangles of `list` from value `first` to its end that meet the band:
// each widened by `spacing` on both sides, from the second on its left
// edge moved to at least the previous one's right edge + `spacing`, then
// clipped to the band as `reach` says and projected into `scratch`.
void SubtractListRects(const CRecognitionPage& page, const RectList& list, int first,
                       const SRect& band, ExclusionReach reach, int spacing,
                       std::span<std::int16_t> counts, std::span<std::int16_t> scratch);

// Merges the columns of `lists` (each from its batch start to its end
// index) into `out` in x order, joining columns closer than the merge gap;
// `unit` is the page's recognition unit. The merged items start a new batch
// of `out`; items that do not fit are dropped.
void MergeColumnLists(RectList& out, std::span<const RectList, 3> lists, int unit);
