#include "recognition/signs/clef_rows.h"

#include "recognition/pages/page/recognition_page.h"
#include "recognition/pages/runs/run_lookup.h"

#include <algorithm>
#include <vector>

void GetSpaceBands(const CRecognitionPage& page, const SRect& rect, SpaceBand (&bands)[4])
{
    StaffLineSample l{rect.left, {}};
    StaffLineSample r{std::max<int>(rect.left, rect.right - 1), {}};
    GetCurStaffLinesAt(page, l);
    GetCurStaffLinesAt(page, r);
    const int u = page.RecUnit();
    const int height = rect.bottom - rect.top;
    for (int i = 0; i < 4; ++i) {
        const int above = (l.y[i] + r.y[i]) / 2 - rect.top;
        const int below = (l.y[i + 1] + r.y[i + 1]) / 2 - rect.top;
        bands[i].first = std::clamp(above + u, 0, height);
        bands[i].end = std::clamp(below - u + 1, bands[i].first, height);
    }
}

void MarkStaffLineRows(std::span<std::int16_t> a, std::span<std::int16_t> b, int heavy)
{
    const int n = static_cast<int>(std::min(a.size(), b.size()));
    const auto sum = [&](int i) { return std::max<int>(a[i], 0) + std::max<int>(b[i], 0); };
    std::vector<bool> isHeavy(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        isHeavy[static_cast<std::size_t>(i)] = sum(i) >= heavy;
    const auto mark = [&](int i) { a[i] = b[i] = kStaffLineRow; };
    for (int i = 0; i < n; ++i) {
        if (!isHeavy[static_cast<std::size_t>(i)])
            continue;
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

RowInk InkBetween(const CRecognitionPage& page, int y, int from, int to)
{
    RowInk ink;
    int x = from;
    while (x < to) {
        std::int16_t start = static_cast<std::int16_t>(x);
        std::int16_t end = 0;
        const int white = FindRunInRow(page, start, end, y);
        const int runEnd = std::min<int>(end, to);
        if (runEnd <= x)
            break;
        if (white == 0) {
            const int a = std::max<int>(start, from);
            ink.pixels += runEnd - a;
            ink.sumX += static_cast<long long>(runEnd - a) * (a + runEnd - 1) / 2;
        }
        x = runEnd;
    }
    return ink;
}

bool InkRunFrom(const CRecognitionPage& page, int y, int x, int limit, int& start, int& end)
{
    while (x < limit) {
        std::int16_t s = static_cast<std::int16_t>(x);
        std::int16_t e = 0;
        const int white = FindRunInRow(page, s, e, y);
        if (e <= x)
            return false;
        if (white == 0) {
            start = s;
            end = e;
            return true;
        }
        x = e;
    }
    return false;
}

double ScoreFeatures(FuzzyFeature* rows, int n)
{
    return FuzzyMembership(rows, n);
}
