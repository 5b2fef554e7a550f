#include "recognition/pages/runs/projections.h"

#include "recognition/pages/page/recognition_page.h"
#include "recognition/pages/runs/run_lookup.h"

#include <algorithm>

namespace
{

// Counts [from, to) of `lines` consecutive records from `record` on,
// walking the records by their lengths, with no index lookups. Neighbouring
// lines mostly cross the same runs before `from`, so each count starts its
// search at the pair where the line before found `from`: the rest and
// symbol tests project the same small rectangles many times a candidate.
int ProjectRecords(const std::int16_t* record, int lines, int from, int to, int& min, int& max,
                   int& mean, std::int16_t* counts)
{
    // Counted in locals: the caller's min and max might be one variable, so
    // the compiler would store both at every line.
    long long sum = 0;
    int least = 0x7FFF;
    int most = 0;
    int hint = -1;
    for (int i = 0; i < lines; ++i) {
        // InsidePage makes from < to: no empty span to tell apart.
        const int count =
            run_lookup::CountBlackFrom(run_lookup::PairEndingAfterNear(record, from, hint), from, to, record);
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
    const std::int16_t* record = InsidePage(page, rect) ? RowRecord(page, rect.top, base) : nullptr;
    if (record == nullptr)
        return 0;
    return ProjectRecords(record, rect.bottom - rect.top, rect.left, rect.right, min, max, mean,
                          counts);
}

int ProjectRect(const CRecognitionPage& page, const SRect& rect, int& min, int& max, int& mean,
                std::int16_t* counts, const std::int16_t* base)
{
    min = max = mean = 0;
    const std::int16_t* record =
        InsidePage(page, rect) ? ColumnRecord(page, rect.left, base) : nullptr;
    if (record == nullptr)
        return 0;
    return ProjectRecords(record, rect.right - rect.left, rect.top, rect.bottom, min, max, mean,
                          counts);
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
