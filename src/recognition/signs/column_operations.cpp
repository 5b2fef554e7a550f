/*
 * Counts the ink of page bands per column or row, takes the ink of listed rectangles out of such
 * counts, and turns stretches of high counts into column items of a RectList. SubtractListRects
 * projects one rectangle at a time into scratch and removes it through SubtractProjection, so its
 * counts must already hold the projection of the same band. MergeColumnLists joins the current
 * batches of three lists into one new batch, and it relies on each list being sorted by x.
 */
#include "recognition/signs/column_operations.h"

#include "recognition/pages/page/recognition_page.h"
#include "recognition/pages/runs/projections.h"
#include "recognition/pages/runs/run_lookup.h"

#include <algorithm>

namespace
{

// The width of a column item: value 1; its largest count or height: value 2.
constexpr int kItemX = 0;
constexpr int kItemWidth = 1;
constexpr int kItemHeight = 2;
constexpr int kItemMiddle = 3;

// A merged column's third value is at least this many units.
constexpr int kMergedMinHeightUnits = 2;
// A column's largest count is divided by this for the merged item's height.
constexpr int kMergedHeightDivisor = 4;
// The smallest merge gap, in pixels.
constexpr int kMinMergeGap = 2;
// An even-rounded unit below this merges at kMinMergeGap.
constexpr int kSmallEvenUnit = 3;

// A rectangle that sticks out by a single row or column fails this test; Project then leaves its
// counts at zero and does not clip it.
bool FitsPage(const CRecognitionPage& page, const SRect& rect)
{
    return rect.left >= 0 && rect.top >= 0 && rect.right <= page.Width() &&
           rect.bottom <= page.Height();
}

ProjectionStats Project(const CRecognitionPage& page, const SRect& rect,
                        std::span<std::int16_t> counts, bool columns)
{
    ProjectionStats stats;
    if (IsSRectEmpty(rect))
        return stats;
    const int n = columns ? rect.right - rect.left : rect.bottom - rect.top;
    if (n > static_cast<int>(counts.size()))
        return stats;
    // The count is set before the page check, so a rectangle off the page still reports n zeroed
    // entries, while a buffer that is too short reports 0 and is left untouched.
    stats.count = n;
    std::fill_n(counts.begin(), n, std::int16_t{0});
    if (!FitsPage(page, rect))
        return stats;
    if (columns)
        ProjectRect(page, rect, stats.min, stats.max, stats.mean, counts.data(),
                    PageColumnRuns(page));
    else
        ProjectRectRows(page, rect, stats.min, stats.max, stats.mean, counts.data(),
                        PageRowRuns(page));
    return stats;
}

} // namespace

ProjectionStats ProjectColumns(const CRecognitionPage& page, const SRect& rect,
                               std::span<std::int16_t> counts)
{
    return Project(page, rect, counts, true);
}

ProjectionStats ProjectRows(const CRecognitionPage& page, const SRect& rect,
                            std::span<std::int16_t> counts)
{
    return Project(page, rect, counts, false);
}

void SubtractProjection(std::span<std::int16_t> target, const SRect& targetRect,
                        std::span<const std::int16_t> part, const SRect& partRect)
{
    const int from = std::max(targetRect.left, partRect.left);
    const int to = std::min(targetRect.right, partRect.right);
    for (int x = from; x < to; ++x) {
        // Each array is indexed from its own rectangle's left edge: with lefts 100 and 104, column
        // 110 is target entry 10 and part entry 6. The size check below covers arrays shorter than
        // their rectangles.
        const auto t = static_cast<std::size_t>(x - targetRect.left);
        const auto p = static_cast<std::size_t>(x - partRect.left);
        if (t < target.size() && p < part.size())
            target[t] = static_cast<std::int16_t>(target[t] - part[p]);
    }
}

int AppendProjectionRuns(RectList& list, std::span<const std::int16_t> counts, int n, int x0,
                         int threshold)
{
    int appended = 0;
    int i = 0;
    n = std::min(n, static_cast<int>(counts.size()));
    while (i < n) {
        if (counts[static_cast<std::size_t>(i)] < threshold) {
            ++i;
            continue;
        }
        const int start = i;
        int largest = 0;
        // The test above has already passed for entry i, so a run has at least one column. Counts
        // 0, 5, 7, 2, 6 with threshold 5 and x0 = 100 give the items (101, 2, 7, 0) and (104, 1,
        // 6, 0).
        for (; i < n && counts[static_cast<std::size_t>(i)] >= threshold; ++i)
            largest = std::max<int>(largest, counts[static_cast<std::size_t>(i)]);
        if (list.Append(x0 + start, i - start, largest, 0))
            ++appended;
    }
    return appended;
}

void SubtractListRects(const CRecognitionPage& page, const RectList& list, int first,
                       const SRect& band, ExclusionReach reach, int spacing,
                       std::span<std::int16_t> counts, std::span<std::int16_t> scratch)
{
    bool seen = false;
    int previousRight = 0;
    for (int index = first; index + kRectListItem <= list.SafeEnd(); index += kRectListItem) {
        SRect rect = list.RectAt(index);
        SRect met;
        // The meeting test uses the rectangle as listed, so one that would reach the band only
        // after widening is skipped and does not affect the next one's left edge.
        if (!IntersectSRect(met, rect, band))
            continue;
        rect.left = static_cast<std::int16_t>(rect.left - spacing);
        rect.right = static_cast<std::int16_t>(rect.right + spacing);
        // Keeps two neighbouring rectangles from both subtracting the columns they share once
        // widened. With spacing 3, [10, 20) and [22, 30) become [7, 23) and [26, 33).
        if (seen)
            rect.left =
                static_cast<std::int16_t>(std::max(int{rect.left}, previousRight + spacing));
        seen = true;
        previousRight = rect.right;
        SRect clipped;
        if (!IntersectSRect(clipped, rect, band))
            continue;
        if (reach == ExclusionReach::FromBandTop)
            clipped.top = band.top;
        else
            clipped.bottom = band.bottom;
        // Scratch is overwritten for each rectangle, so it must not overlap `counts`. A count of 0
        // means the projection did not fit, and scratch then holds nothing that belongs to this
        // rectangle.
        if (ProjectColumns(page, clipped, scratch).count > 0)
            SubtractProjection(counts, band, scratch, clipped);
    }
}

void MergeColumnLists(RectList& out, std::span<const RectList, 3> lists, int unit)
{
    // Twice unit / 2, so widening an item by this much while moving its left edge back by unit / 2
    // pads both sides equally: a unit of 7 gives 3 pixels on each side.
    const int evenUnit = unit & ~1;
    const int gapLimit =
        evenUnit < kSmallEvenUnit ? kMinMergeGap : std::max(kMinMergeGap, unit / 2);
    int next[3];
    int end[3];
    for (int k = 0; k < 3; ++k) {
        end[k] = lists[k].SafeEnd();
        // Holds the start between the list's header and its end, so the merge does not read header
        // values as a column.
        next[k] = std::clamp(lists[k].BatchStart(), kRectListHeader, end[k]);
    }
    // Must come before the first append, so that the batch covers exactly the items added here.
    out.SetBatchStart(out.End());
    int last = -1; // value index of the last merged item of this batch
    for (;;) {
        int pick = -1;
        for (int k = 0; k < 3; ++k) {
            if (next[k] + kRectListItem > end[k])
                continue;
            // Takes the column with the smallest x among the three list heads; on a tie the
            // earlier list goes first.
            if (pick < 0 || lists[k].At(next[k])[kItemX] < lists[pick].At(next[pick])[kItemX])
                pick = k;
        }
        if (pick < 0)
            break;
        const std::int16_t* column = lists[pick].At(next[pick]);
        next[pick] += kRectListItem;
        const int x = column[kItemX];
        const int columnEnd = x + column[kItemWidth];
        const int height = column[kItemHeight] / kMergedHeightDivisor;
        if (last >= 0) {
            std::int16_t* item = out.At(last);
            const int itemEnd = item[kItemX] + item[kItemWidth];
            // For unit 8 the limit is 4. A column at 100 of width 10 becomes the item [96, 114); a
            // next column at 110 gives 118 - 114 = 4 and joins, while one at 111 gives 5 and
            // starts its own item. If the joining column is 6 wide, the item grows to [96, 124).
            if ((x + unit) - itemEnd <= gapLimit) {
                const int newX = std::min<int>(item[kItemX], x - unit / 2);
                const int newEnd = std::max(itemEnd, columnEnd + evenUnit);
                item[kItemX] = static_cast<std::int16_t>(newX);
                item[kItemWidth] = static_cast<std::int16_t>(newEnd - newX);
                // The minimum height set when the item was created survives the max, so it needs
                // no second check here. The item's fourth value stays that of its first column.
                item[kItemHeight] =
                    static_cast<std::int16_t>(std::max<int>(item[kItemHeight], height));
                continue;
            }
        }
        // The end index before the append is where the new item's values will start, which is what
        // `last` has to hold for the next comparison.
        const int at = out.End();
        if (!out.Append(x - unit / 2, column[kItemWidth] + evenUnit,
                        std::max(kMergedMinHeightUnits * unit, height), column[kItemMiddle]))
            break;
        last = at;
    }
}
