#pragma once
// Profile helpers of the page analysis: a histogram of profile values, the
// level search over it, least-squares line and parabola fits, and a
// cumulative profile.

#include "store/srect.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <span>

class CRecognitionPage;

// Heights a histogram can hold: bottom - top from kHistogramMinHeight to
// kHistogramMaxHeight.
inline constexpr int kHistogramMinHeight = 3;
inline constexpr int kHistogramMaxHeight = 32759;
// Words of a histogram before its counters: the rectangle, then four words
// its users set (word 6 a spacing, word 7 a reference count).
inline constexpr int kHistogramHeaderWords = 8;

// `profile` takes the rectangle's four values, four zero words, then one
// counter per level 0..(bottom - top - 1), counting the levels of the
// (right - left) `values`; a value outside the levels is not counted.
// Returns the largest counter among levels 2.. , or 0 (nothing written)
// when bottom - top is below 3 or above 32759, or `profile` is shorter than
// 8 + bottom - top or `values` than right - left.
int BuildProfileHistogram(const SRect& rect, std::span<const std::int16_t> values,
                          std::span<std::int16_t> profile);

// The level of a histogram whose word 6 holds a spacing S and word 7 a
// reference count M: lowering a bar from M - M/4 in steps of M/8 (at least
// 1) while it stays at or above M/2, the highest peak of the first stretch
// of levels from 2 upwards whose counters exceed the bar; 4087 when S + S/4
// + 8 reaches 4095. Reads no further than the profile's end.
int FindProfileLevel(std::span<const std::int16_t> profile);

// Below this a fit's system counts as singular.
inline constexpr double kSingularFitDeterminant = 1e-10;

// Least-squares line y = slope x + offset through the `count` points
// (first + i step, values[i]). False, with slope and offset 0, when the
// system is singular (which for whole-number x means all x equal). Inline:
// a beam's slope is fitted from a segment every second column.
inline bool FitLine(int first, int step, int count, const std::int16_t* values, double& slope,
                    double& offset)
{
    // The sums are whole numbers, summed exactly as integers (a page's
    // coordinates keep them far below where a double would round them).
    std::int64_t wholeX = 0, wholeY = 0, wholeXX = 0, wholeXY = 0;
    for (int i = 0; i < count; ++i) {
        const std::int64_t x = first + static_cast<std::int64_t>(i) * step;
        wholeX += x;
        wholeY += values[i];
        wholeXX += x * x;
        wholeXY += x * values[i];
    }
    const auto sx = static_cast<double>(wholeX);
    const auto sy = static_cast<double>(wholeY);
    const auto sxx = static_cast<double>(wholeXX);
    const auto sxy = static_cast<double>(wholeXY);
    const double det = sxx * count - sx * sx;
    if (std::fabs(det) < kSingularFitDeterminant) {
        slope = 0;
        offset = 0;
        return false;
    }
    slope = (sxy * count - sx * sy) / det;
    offset = (sxx * sy - sx * sxy) / det;
    return true;
}

// FitLineOneApart's own sums stand for FitLine's for at most this many
// points: beyond it FitLine's doubles round their largest products.
inline constexpr int kMaxOneApartPoints = 15;

// FitLine for x one apart (step 1 or -1), to the last bit, with fewer
// operations: for at most kMaxOneApartPoints points whose x lie in the
// 16-bit range FitLine's doubles hold its sums and products exactly, so
// each of its quotients is a whole number over a determinant that depends
// on the count alone, and both whole numbers follow from the sum of the
// values and the sum of i x values[i]. Other fits are FitLine's. (A beam's
// slope is fitted from 5 columns at every second column of its edge.)
inline bool FitLineOneApart(int first, int step, int count, const std::int16_t* values,
                            double& slope, double& offset)
{
    const int last = first + (count - 1) * step;
    if (count < 2 || count > kMaxOneApartPoints || (step != 1 && step != -1) ||
        std::min(first, last) < std::numeric_limits<std::int16_t>::min() ||
        std::max(first, last) > std::numeric_limits<std::int16_t>::max())
        return FitLine(first, step, count, values, slope, offset);
    const std::int64_t c = count;
    const std::int64_t sumI = c * (c - 1) / 2;
    const std::int64_t sumII = (c - 1) * c * (2 * c - 1) / 6;
    const auto det = static_cast<double>(c * sumII - sumI * sumI);
    std::int64_t sumY = 0;
    std::int64_t sumIY = 0;
    for (int i = 0; i < count; ++i) {
        sumY += values[i];
        sumIY += static_cast<std::int64_t>(i) * values[i];
    }
    const std::int64_t xs = static_cast<std::int64_t>(first) * step;
    slope = static_cast<double>(step * (c * sumIY - sumI * sumY)) / det;
    offset = static_cast<double>(sumY * (sumI * xs + sumII) - sumIY * (c * xs + sumI)) / det;
    return true;
}

// Least-squares line y = slope x + offset through (i, values[i]) for i = 1,
// 2, ... up to the first zero value or n; `residual` the mean squared
// difference. Returns the index at which it stopped, or 0 when that index is
// below max(n/4, 2 RecUnit of `page`) or the system is singular
// (|determinant| below 1e-10).
int FitLine(const CRecognitionPage& page, const std::int16_t* values, int n, double& slope,
            double& offset, double& residual);

// The same with y = a x^2 + b x + c.
int FitParabola(const CRecognitionPage& page, const std::int16_t* values, int n, double& a,
                double& b, double& c, double& residual);

// Zeroes counts[0..bottom-top-1], then for each column i from `first` while
// i < `end` and i < right (and i >= left) adds 1 to counts[k] for every
// level k from 0 while top + k < bottom and values[i - left] >= k. Returns 0.
int CumulativeProfile(const SRect& rect, int first, int end, const std::int16_t* values,
                      std::int16_t* counts);
