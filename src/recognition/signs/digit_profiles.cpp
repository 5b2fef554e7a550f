/*
 * Hands out consecutive slices of one buffer as ink profiles and computes means and extremes over
 * stretches of them. Rows and Columns cut their slices through Take, which shortens the remaining
 * buffer, so earlier profiles keep their counts while later ones are carved. After one request
 * fails to fit, the following ones come back empty too, so a caller can carve several profiles and
 * test Fits once at the end.
 */
#include "recognition/signs/digit_profiles.h"

#include "recognition/pages/runs/projections.h"
#include "recognition/pages/runs/run_lookup.h"

#include <algorithm>

int DigitProfile::Mean(int i, int j) const
{
    i = std::max(i, 0);
    j = std::min(j, Size() - 1);
    if (i >= j)
        return 0;
    long sum = 0;
    for (int k = i; k <= j; ++k)
        sum += At(k);
    const int n = j - i + 1;
    // Adding n / 2 rounds halves up: entries 2 and 3 give (5 + 1) / 2 = 3.
    return static_cast<int>((sum + n / 2) / n);
}

int DigitProfile::Min(int i, int j, int* index) const
{
    i = std::max(i, 0);
    j = std::min(j, Size() - 1);
    // When nothing is left of the stretch no entry is read, and the reported index may lie past
    // the last entry.
    int best = i <= j ? At(i) : 0;
    int at = i;
    for (int k = i + 1; k <= j; ++k)
        if (At(k) < best) {
            best = At(k);
            at = k;
        }
    if (index != nullptr)
        *index = at;
    return best;
}

int DigitProfile::Max(int i, int j, int* index) const
{
    i = std::max(i, 0);
    j = std::min(j, Size() - 1);
    int best = i <= j ? At(i) : 0;
    int at = i;
    for (int k = i + 1; k <= j; ++k)
        if (At(k) > best) {
            best = At(k);
            at = k;
        }
    if (index != nullptr)
        *index = at;
    return best;
}

std::span<std::int16_t> DigitProfileCarver::Take(int n)
{
    // A reversed range counts as zero entries: the profile is empty, but Fits stays true.
    n = std::max(n, 0);
    if (!m_bFits || static_cast<std::size_t>(n) > m_List.size()) {
        m_bFits = false;
        return {};
    }
    std::span<std::int16_t> taken = m_List.first(static_cast<std::size_t>(n));
    m_List = m_List.subspan(static_cast<std::size_t>(n));
    std::fill(taken.begin(), taken.end(), std::int16_t{0});
    return taken;
}

DigitProfile DigitProfileCarver::Rows(int left, int top, int right, int bottom)
{
    DigitProfile p;
    p.counts = Take(bottom - top);
    if (p.counts.empty())
        return p;
    SRect rect{};
    SetSRect(rect, left, top, right, bottom);
    ProjectRectRows(m_page, rect, p.min, p.max, p.mean, p.counts.data(), PageRowRuns(m_page));
    return p;
}

DigitProfile DigitProfileCarver::Columns(int left, int top, int right, int bottom)
{
    DigitProfile p;
    p.counts = Take(right - left);
    if (p.counts.empty())
        return p;
    SRect rect{};
    SetSRect(rect, left, top, right, bottom);
    ProjectRect(m_page, rect, p.min, p.max, p.mean, p.counts.data(), PageColumnRuns(m_page));
    return p;
}
