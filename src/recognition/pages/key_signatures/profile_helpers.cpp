/*
 * Measures black-count profiles and answers questions about their shape. ColumnProfile and
 * RowProfile share Project, which sizes the count buffer and has the runs projected into it; the
 * search functions share one walk that differs only in start and direction. The remaining
 * functions take any span of counts, keep no state and clamp their ranges to the span's length.
 */
#include "recognition/pages/key_signatures/profile_helpers.h"

#include "recognition/pages/runs/projections.h"
#include "recognition/pages/runs/run_lookup.h"

#include <algorithm>

int CountEmptyRows(const SRect& box, std::span<const std::int16_t> rows)
{
    // The shorter of box height and span length bounds the count; a box with top below bottom
    // makes it negative, which the next line turns into 0 before it can become an iterator offset.
    const int n = std::min<int>(box.bottom - box.top, static_cast<int>(rows.size()));
    return n <= 0 ? 0 : static_cast<int>(std::count(rows.begin(), rows.begin() + n, 0));
}

namespace
{

// The walk of FindProfileValue over the indices `from`, `from + step`, ...
int WalkForValue(std::span<const std::int16_t> profile, int from, int step, int value,
                 int tolerance)
{
    // With value 10 and tolerance 3, the profile 2, 5, 9, 8, 3 gives index 2: 9 is the first entry
    // above 7, 8 neither beats it nor falls below 7, and 3 ends the walk.
    int best = -1;
    int bestValue = -1;
    // Both bounds are tested because the walk runs either way; a start outside the profile
    // therefore yields -1.
    for (int i = from; i >= 0 && i < static_cast<int>(profile.size()); i += step) {
        const int entry = profile[i];
        if (entry == value)
            return i;
        if (entry > value - tolerance && entry > bestValue) {
            best = i;
            bestValue = entry;
        } else if (entry < bestValue && entry < value - tolerance) {
            return best;
        }
    }
    return best;
}

PartProfile Project(const CRecognitionPage& page, int left, int top, int right, int bottom,
                    bool columns)
{
    PartProfile part;
    const SRect rect{static_cast<std::int16_t>(left), static_cast<std::int16_t>(top),
                     static_cast<std::int16_t>(right), static_cast<std::int16_t>(bottom)};
    // The projection writes through a bare pointer, so the vector must already have one entry per
    // column or row.
    part.counts.assign(static_cast<std::size_t>(std::max(columns ? right - left : bottom - top, 0)), 0);
    if (part.counts.empty())
        return part;
    if (columns)
        ProjectRect(page, rect, part.min, part.max, part.mean, part.counts.data(),
                    PageColumnRuns(page));
    else
        ProjectRectRows(page, rect, part.min, part.max, part.mean, part.counts.data(),
                        PageRowRuns(page));
    return part;
}

} // namespace

int FindProfileValue(std::span<const std::int16_t> profile, int value, int tolerance)
{
    return WalkForValue(profile, 0, 1, value, tolerance);
}

int FindProfileValueBackward(std::span<const std::int16_t> profile, int from, int value,
                             int tolerance)
{
    return WalkForValue(profile, from, -1, value, tolerance);
}

int ProfileMinimum(std::span<const std::int16_t> profile, int first, int end)
{
    // This check, the next one and the clamp together leave at least one entry in the range, as
    // the result of min_element is dereferenced.
    if (first < 0 || first >= static_cast<int>(profile.size()))
        return 0;
    if (first >= end)
        return profile[first];
    end = std::min<int>(end, static_cast<int>(profile.size()));
    return *std::min_element(profile.begin() + first, profile.begin() + end);
}

bool IsSinglePeaked(std::span<const std::int16_t> profile, int count)
{
    count = std::min<int>(count, static_cast<int>(profile.size()));
    int falls = 0;
    for (int i = 1; i < count;) {
        // Level steps count as rising here but prolong a fall below, so 5, 3, 3, 1 is one fall. A
        // rise after the fall is accepted until a second fall: 1, 4, 2, 5 passes, 5, 2, 5, 2 does
        // not.
        if (profile[i] >= profile[i - 1]) {
            ++i;
            continue;
        }
        ++falls;
        while (i < count && profile[i] <= profile[i - 1])
            ++i;
    }
    return falls <= 1;
}

PartProfile ColumnProfile(const CRecognitionPage& page, int left, int top, int right, int bottom)
{
    return Project(page, left, top, right, bottom, true);
}

PartProfile RowProfile(const CRecognitionPage& page, int left, int top, int right, int bottom)
{
    return Project(page, left, top, right, bottom, false);
}
