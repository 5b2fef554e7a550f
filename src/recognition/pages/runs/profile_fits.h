#pragma once
// Profile helpers of the page analysis: a histogram of profile values, the
// level search over it, least-squares line and parabola fits, and a
// cumulative profile.

#include "store/srect.h"

#include <cmath>
#include <cstdint>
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
