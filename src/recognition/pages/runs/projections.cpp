#include "recognition/pages/runs/projections.h"

#include "recognition/pages/page/recognition_page.h"
#include "recognition/pages/runs/run_lookup.h"

#include <algorithm>

namespace
{

// Counts [from, to) of `lines` consecutive records from `record` on,
// walking the records by their lengths, with no index lookups;
// `firstPair(record)` gives the first pair of each record in turn ending
// after `from`.
template <class FirstPair>
int ProjectRecords(const std::int16_t* record, int lines, int from, int to, int& min, int& max,
                   int& mean, std::int16_t* counts, FirstPair&& firstPair)
{
    // Counted in locals: the caller's min and max might be one variable, so
    // the compiler would store both at every line.
    long long sum = 0;
    int least = 0x7FFF;
    int most = 0;
    for (int i = 0; i < lines; ++i) {
        // InsidePage makes from < to: no empty span to tell apart.
        const int count = run_lookup::CountBlackFrom(firstPair(record), from, to, record);
        counts[i] = static_cast<std::int16_t>(count);
        sum += count;
        least = std::min(least, count);
        most = std::max(most, count);
        record = NextRunRecord(record);
    }
    min = least;
    max = most;
    mean = static_cast<int>((sum + lines / 2) / lines);
    return most - least;
}

// How a page finds the record of a line of the set at `base` (RowRecord,
// ColumnRecord).
using RecordFinder = const std::int16_t* (*)(const CRecognitionPage&, int, const std::int16_t*);

// ProjectRecords over the lines [first, first + lines) of the set at
// `base`, `set` being the page's own set whose records `find` finds (lines
// inside the page). In the page's own indexed set each line's search starts
// between the pair index's entries of `from`'s step; else the records are
// found from the set's index and each line's search starts at the pair
// where the line before found `from` (neighbouring lines mostly cross the
// same runs before `from`).
int ProjectLines(const CRecognitionPage& page, const CRunSet& set, RecordFinder find,
                 const std::int16_t* base, int first, int lines, int from, int to, int& min,
                 int& max, int& mean, std::int16_t* counts)
{
    if (base == set.Base() && base != nullptr && first + lines <= set.IndexedLines() &&
        set.PairEntries(first) != nullptr) {
        const std::int16_t* record = set.IndexedRecord(first);
        const int stride = set.PairStride();
        // The entries of `from`'s step, one line after another.
        const std::uint16_t* entries = set.PairEntries(first) + (from >> kPairIndexShift);
        return ProjectRecords(record, lines, from, to, min, max, mean, counts,
                              [&](const std::int16_t* line) {
                                  const int k = run_lookup::FirstPairEndingAfterIn(
                                      RunBoundaries(line), entries[0], entries[1], from);
                                  entries += stride;
                                  return k;
                              });
    }
    const std::int16_t* record = find(page, first, base);
    if (record == nullptr)
        return 0;
    int hint = -1;
    return ProjectRecords(record, lines, from, to, min, max, mean, counts,
                          [&](const std::int16_t* line) {
                              return run_lookup::PairEndingAfterNear(line, from, hint);
                          });
}

bool InsidePage(const CRecognitionPage& page, const SRect& rect)
{
    return rect.left >= 0 && rect.top >= 0 && rect.right <= page.Width() &&
           rect.bottom <= page.Height() && rect.left < rect.right && rect.top < rect.bottom;
}

} // namespace

int ProjectRectRows(const CRecognitionPage& page, const SRect& rect, int& min, int& max, int& mean,
                    std::int16_t* counts, const std::int16_t* base)
{
    min = max = mean = 0;
    if (!InsidePage(page, rect))
        return 0;
    return ProjectLines(page, page.RowRuns(), RowRecord, base, rect.top, rect.bottom - rect.top,
                        rect.left, rect.right, min, max, mean, counts);
}

int ProjectRect(const CRecognitionPage& page, const SRect& rect, int& min, int& max, int& mean,
                std::int16_t* counts, const std::int16_t* base)
{
    min = max = mean = 0;
    if (!InsidePage(page, rect))
        return 0;
    return ProjectLines(page, page.ColumnRuns(), ColumnRecord, base, rect.left,
                        rect.right - rect.left, rect.top, rect.bottom, min, max, mean, counts);
}

bool ProjectRowsUpToEdges(const CRecognitionPage& page, int top, int bottom, std::span<const int> edges,
                          std::span<int> upTo, const std::int16_t* base)
{
    const std::size_t n = edges.size();
    if (top < 0 || bottom > page.Height() || top >= bottom || n == 0 ||
        upTo.size() < n * static_cast<std::size_t>(bottom - top))
        return false;
    const std::int16_t* record = RowRecord(page, top, base);
    if (record == nullptr)
        return false;
    for (int y = top; y < bottom; ++y) {
        int* row = upTo.data() + static_cast<std::size_t>(y - top) * n;
        // The spans' counts land one place on, then add up from the left.
        row[0] = 0;
        CountBlackInSpans(edges, {row + 1, n - 1}, record);
        for (std::size_t k = 1; k < n; ++k)
            row[k] += row[k - 1];
        record = NextRunRecord(record);
    }
    return true;
}
