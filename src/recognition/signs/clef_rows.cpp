/*
 * Reads ink and staff-line positions off the page in rows and columns relative to a rectangle. The
 * line positions come from the page's current staff, so that staff has to be set before
 * GetSpaceBands runs. MarkStaffLineRows overwrites row counts in place with a negative marker,
 * which RoundedMean later reads as zero ink while still counting the row in its divisor. The ink
 * readers walk stored run records instead of pixels, and a row or column with no record reads as
 * white.
 */
#include "recognition/signs/clef_rows.h"

#include "recognition/pages/page/recognition_page.h"
#include "recognition/pages/runs/run_lookup.h"

#include <algorithm>
#include <vector>

void GetSpaceBands(const CRecognitionPage& page, const SRect& rect, SpaceBand (&bands)[4])
{
    StaffLineSample l{rect.left, {}};
    // The right edge is exclusive, so the last column inside is right - 1; the max keeps the
    // sample at rect.left when the rectangle is empty.
    StaffLineSample r{std::max<int>(rect.left, rect.right - 1), {}};
    GetCurStaffLinesAt(page, l);
    GetCurStaffLinesAt(page, r);
    const int u = page.RecUnit();
    const int height = rect.bottom - rect.top;
    for (int i = 0; i < 4; ++i) {
        const int above = (l.y[i] + r.y[i]) / 2 - rect.top;
        const int below = (l.y[i + 1] + r.y[i + 1]) / 2 - rect.top;
        bands[i].first = std::clamp(above + u, 0, height);
        // The + 1 makes the end exclusive: with lines at 10 and 26 and a unit of 4 the band is
        // [14, 23). Clamping from `first` turns a space narrower than two units into an empty
        // band, not a reversed one.
        bands[i].end = std::clamp(below - u + 1, bands[i].first, height);
    }
}

void MarkStaffLineRows(std::span<std::int16_t> a, std::span<std::int16_t> b, int heavy)
{
    const int n = static_cast<int>(std::min(a.size(), b.size()));
    const auto sum = [&](int i) { return std::max<int>(a[i], 0) + std::max<int>(b[i], 0); };
    // Heaviness is settled for the whole stretch before anything is marked, since marking wipes
    // the counts that the tests on neighbouring rows depend on.
    std::vector<bool> isHeavy(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        isHeavy[static_cast<std::size_t>(i)] = sum(i) >= heavy;
    const auto mark = [&](int i) { a[i] = b[i] = kStaffLineRow; };
    for (int i = 0; i < n; ++i) {
        if (!isHeavy[static_cast<std::size_t>(i)])
            continue;
        // With heavy = 20 and sums 0, 5, 30, 28, 4, 6, rows 2 and 3 are heavy, row 1 is marked as
        // the inked row before them and row 4 as the row after; rows 0 and 5 keep their counts.
        if (i > 0 && !isHeavy[static_cast<std::size_t>(i - 1)] && a[i - 1] != kStaffLineRow &&
            sum(i - 1) > 0 && !(i > 1 && isHeavy[static_cast<std::size_t>(i - 2)]))
            mark(i - 1);
        mark(i);
        if (i + 1 < n && !isHeavy[static_cast<std::size_t>(i + 1)])
            mark(i + 1);
    }
}

int RoundedMean(std::span<const std::int16_t> counts, int from, int to)
{
    from = std::max(from, 0);
    to = std::min(to, static_cast<int>(counts.size()));
    if (to <= from)
        return 0;
    long sum = 0;
    for (int i = from; i < to; ++i)
        sum += std::max<int>(counts[static_cast<std::size_t>(i)], 0);
    const int n = to - from;
    return static_cast<int>((sum + n / 2) / n);
}

namespace
{

// The black runs of row y: boundary pairs [b[2k], b[2k + 1]); none for a
// row outside the page.
const std::int16_t* BlackRuns(const CRecognitionPage& page, int y, int& pairs)
{
    const std::int16_t* record = RowRecord(page, y, PageRowRuns(page));
    // A missing record gives zero pairs, so the callers' loops end before they touch the null
    // pointer.
    pairs = record != nullptr ? RunPairs(record) : 0;
    return record != nullptr ? RunBoundaries(record) : nullptr;
}

} // namespace

RowInk InkBetween(const CRecognitionPage& page, int y, int from, int to)
{
    RowInk ink;
    int pairs = 0;
    const std::int16_t* b = BlackRuns(page, y, pairs);
    for (int k = 0; k < pairs && b[2 * k] < to; ++k) {
        const int a = std::max<int>(b[2 * k], from);
        const int e = std::min<int>(b[2 * k + 1], to);
        if (e <= a)
            continue;
        ink.pixels += e - a;
        // Sum of the x values a..e-1; one of the two factors is even, so the halving is exact. The
        // run [3, 7) gives 4 * 9 / 2 = 18 = 3 + 4 + 5 + 6.
        ink.sumX += static_cast<long long>(e - a) * (a + e - 1) / 2;
    }
    return ink;
}

bool InkRunFrom(const CRecognitionPage& page, int y, int x, int limit, int& start, int& end)
{
    int pairs = 0;
    const std::int16_t* b = BlackRuns(page, y, pairs);
    for (int k = 0; k < pairs && b[2 * k] < limit; ++k)
        if (b[2 * k + 1] > x) {
            start = b[2 * k];
            end = b[2 * k + 1];
            return true;
        }
    return false;
}

int InkInColumn(const CRecognitionPage& page, int x, int top, int bottom)
{
    const std::int16_t* record = ColumnRecord(page, x, PageColumnRuns(page));
    return record != nullptr && RunPairs(record) > 0 ? CountBlackInRecord(top, bottom, record) : 0;
}
