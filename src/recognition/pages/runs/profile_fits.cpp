/*
 * Turns a profile of values into a histogram of levels, searches such a histogram for its dominant
 * low level, and fits lines and parabolas to profiles by least squares. The histogram is one array
 * of header words followed by a counter per level, and building it clears everything after the
 * rectangle. The spacing and reference count that the search reads from words 6 and 7 must
 * therefore be stored after building. The two fits share the same choice of points and the same
 * length test, and return the index where the points stopped, or 0 when there is no fit.
 */
#include "recognition/pages/runs/profile_fits.h"

#include "recognition/pages/page/recognition_page.h"

#include <algorithm>
#include <cmath>

namespace
{

// Start of the level search and the result that says the spacing is too
// large to search below.
constexpr int kLevelSearchStart = 4095;
constexpr int kLevelSearchTooWide = 4087;
// The counter of level 2, the first level the searches read.
constexpr int kFirstSearchedCounter = kHistogramHeaderWords + 2;

// The points the fits take: (i, values[i]) from i = 1 until a zero value
// or n; returns the index at which the walk stopped.
int TakenPoints(const std::int16_t* values, int n)
{
    // values[0] is never read. For 9, 5, 6, 0, 7 the walk stops at 3, leaving the points at 1 and
    // 2.
    int i = 1;
    while (i < n && values[i] != 0)
        ++i;
    return i;
}

bool TooShort(const CRecognitionPage& page, int stop, int n)
{
    // With n 200 and RecUnit 4 the bar is max(50, 8), so a stop of 50 passes, which is 49 points.
    return stop < std::max(n / 4, 2 * page.RecUnit());
}

double Det3(const double m[3][3])
{
    return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
           m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
}

} // namespace

int BuildProfileHistogram(const SRect& rect, std::span<const std::int16_t> values,
                          std::span<std::int16_t> profile)
{
    const int levels = rect.bottom - rect.top;
    const int count = rect.right - rect.left;
    // A refused call returns 0 before writing to the profile; 0 also comes back when no value
    // reaches level 2.
    if (levels < kHistogramMinHeight || levels > kHistogramMaxHeight ||
        profile.size() < static_cast<std::size_t>(kHistogramHeaderWords + levels) ||
        values.size() < static_cast<std::size_t>(std::max(count, 0)))
        return 0;
    profile[0] = rect.left;
    profile[1] = rect.top;
    profile[2] = rect.right;
    profile[3] = rect.bottom;
    std::fill(profile.begin() + 4, profile.begin() + kHistogramHeaderWords + levels, 0);
    for (int i = 0; i < count; ++i)
        if (values[i] >= 0 && values[i] < levels)
            ++profile[kHistogramHeaderWords + values[i]];
    // Levels 0 and 1 are counted but cannot win, which matches where the search starts. Values 0,
    // 0, 0, 5, 5 return 2, not 3.
    int largest = 0;
    for (int level = 2; level < levels; ++level)
        largest = std::max<int>(largest, profile[kHistogramHeaderWords + level]);
    return largest;
}

int FindProfileLevel(std::span<const std::int16_t> profile)
{
    if (profile.size() < kHistogramHeaderWords)
        return kLevelSearchStart - kHistogramHeaderWords;
    const int spacing = profile[6];
    const int reference = profile[7];
    const int limit = spacing + spacing / 4 + kHistogramHeaderWords;
    if (limit >= kLevelSearchStart)
        return kLevelSearchTooWide;
    const int size = static_cast<int>(profile.size());
    // A reference count below 8 would lower the bar by nothing and the
    // search could go on for ever.
    const int lower = std::max(reference / 8, 1);
    int d = kLevelSearchStart;
    // The bar drops before each pass. A reference of 80 starts at 60 and steps by 10, giving
    // passes at 50, 40 and 30 at most; a peak at or below limit ends the search sooner.
    for (int bar = reference - reference / 4; bar >= reference / 2 && d > limit;) {
        bar -= lower;
        int i = kFirstSearchedCounter;
        while (i < size && profile[i] <= bar)
            ++i;
        if (i >= size) {
            // A pass without a hit takes one off the start value, so a result just under it means
            // that no level was found.
            --d;
            continue;
        }
        int peak = i;
        // Only the first group of counters above the bar is examined, and on a tie the lower level
        // stays the peak.
        for (; i < size && profile[i] > bar; ++i)
            if (profile[i] > profile[peak])
                peak = i;
        // Meeting the same peak again under a lower bar yields the level just below it.
        d = peak == d ? peak - 1 : peak;
    }
    return d - kHistogramHeaderWords;
}

int FitLine(const CRecognitionPage& page, const std::int16_t* values, int n, double& slope,
            double& offset, double& residual)
{
    const int stop = TakenPoints(values, n);
    if (TooShort(page, stop, n))
        return 0;
    const int points = stop - 1;
    double a = 0;
    double b = 0;
    // Passing values + 1 makes the first point x = 1, as the residual loop assumes. The
    // temporaries leave slope and offset untouched when the fit fails.
    if (!FitLine(1, 1, points, values + 1, a, b))
        return 0;
    slope = a;
    offset = b;
    double squares = 0;
    for (int i = 1; i < stop; ++i) {
        const double d = values[i] - (slope * i + offset);
        squares += d * d;
    }
    residual = squares / points;
    return stop;
}

int FitParabola(const CRecognitionPage& page, const std::int16_t* values, int n, double& a,
                double& b, double& c, double& residual)
{
    const int stop = TakenPoints(values, n);
    if (TooShort(page, stop, n))
        return 0;
    double s[5] = {};
    double t[3] = {};
    for (int i = 1; i < stop; ++i) {
        const double x = i;
        double p = 1;
        // Sums the powers of x in s and the powers times the value in t. For x = 1 and 2, s
        // becomes 2, 3, 5, 9, 17, so s[0] is the number of points.
        for (int k = 0; k < 5; ++k, p *= x) {
            s[k] += p;
            if (k < 3)
                t[k] += p * values[i];
        }
    }
    // Normal equations for (a, b, c), by Cramer's rule.
    const double m[3][3] = {{s[4], s[3], s[2]}, {s[3], s[2], s[1]}, {s[2], s[1], s[0]}};
    const double det = Det3(m);
    // Fewer than three points cannot fix three coefficients and give a determinant of zero. The
    // outputs are not yet written here.
    if (std::fabs(det) < kSingularFitDeterminant)
        return 0;
    const double rhs[3] = {t[2], t[1], t[0]};
    double solution[3];
    for (int col = 0; col < 3; ++col) {
        double replaced[3][3];
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k)
                replaced[r][k] = k == col ? rhs[r] : m[r][k];
        solution[col] = Det3(replaced) / det;
    }
    a = solution[0];
    b = solution[1];
    c = solution[2];
    double squares = 0;
    for (int i = 1; i < stop; ++i) {
        const double d = values[i] - ((a * i + b) * i + c);
        squares += d * d;
    }
    residual = squares / s[0];
    return stop;
}

int CumulativeProfile(const SRect& rect, int first, int end, const std::int16_t* values,
                      std::int16_t* counts)
{
    const int levels = rect.bottom - rect.top;
    std::fill(counts, counts + std::max(levels, 0), 0);
    // first and end are page columns, while values starts at rect.left. Each column raises every
    // level up to its value, so counts[k] is the number of columns with at least k: values 2, 0, 5
    // over four levels give 3, 2, 2, 1.
    for (int i = std::max<int>(first, rect.left); i < end && i < rect.right; ++i)
        for (int k = 0; k < levels && values[i - rect.left] >= k; ++k)
            ++counts[k];
    return 0;
}
