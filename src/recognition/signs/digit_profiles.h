#pragma once
// The black-pixel profiles the digit reader measures a region by: row
// counts over column ranges and column counts over row ranges, carved out
// of the caller's projection list, with the rounded means and extremes of
// their stretches.

#include "store/srect.h"

#include <cstdint>
#include <span>

class CRecognitionPage;

// One profile: counts[0..size) with its smallest, largest and rounded mean.
struct DigitProfile {
    std::span<std::int16_t> counts;
    int min = 0;
    int max = 0;
    int mean = 0;

    int Size() const { return static_cast<int>(counts.size()); }
    int At(int i) const { return counts[static_cast<std::size_t>(i)]; }
    // The rounded mean of counts[i..j] (j held to the last entry); 0 when
    // i >= j.
    int Mean(int i, int j) const;
    // The first smallest (largest) of counts[i..j] (held to the profile);
    // `index` receives its index. An empty stretch gives 0 at index i.
    int Min(int i, int j, int* index = nullptr) const;
    int Max(int i, int j, int* index = nullptr) const;
};

// Takes profiles of a region from the front of a projection list; each
// profile is zero where the region leaves the page.
class DigitProfileCarver
{
public:
    DigitProfileCarver(const CRecognitionPage& page, std::span<std::int16_t> list)
        : m_page(page), m_List(list)
    {
    }
    // False once a profile did not fit the list.
    bool Fits() const { return m_bFits; }
    // Row counts of rows [top, bottom) over columns [left, right).
    DigitProfile Rows(int left, int top, int right, int bottom);
    // Column counts of columns [left, right) over rows [top, bottom).
    DigitProfile Columns(int left, int top, int right, int bottom);

private:
    std::span<std::int16_t> Take(int n);

    const CRecognitionPage& m_page;
    std::span<std::int16_t> m_List;
    bool m_bFits = true;
};
