#pragma once
// The fuzzy shape scores of the three clefs: how well the ink inside a
// candidate rectangle (its columns, and the staff's top and bottom line as
// its top and bottom) looks like a bass, a treble or a C clef, from 0 to 1.
// Each measures a fixed table of features on the page's runs, rates each
// with a trapezoid and returns the weighted mean; a feature that cannot be
// measured takes one below its outer low bound. `scratch` holds the row
// and column counts (at least four times the candidate's larger side).

#include "store/srect.h"

#include <cstdint>
#include <span>

class CRecognitionPage;

// The finder's mode.
inline constexpr int kClefCollecting = 0;
inline constexpr int kClefBest = 1;

// A candidate accepted in collecting mode above this score.
inline constexpr double kClefCollectScore = 0.86;

inline constexpr int kBassFeatures = 11;
inline constexpr int kTrebleFeatures = 9;
inline constexpr int kCClefFeatures = 10;

// The measured values of the last score, for the tests that pin each walk.
struct ClefFeatureValues {
    double value[kBassFeatures] = {};
};

// In collecting mode, when `values` is null, a score that can no longer
// pass kClefCollectScore stops before its remaining walks and returns the
// most it could still have come to (never above kClefCollectScore): such a
// candidate is dropped all the same, and its rectangle keeps its edges.
//
// On return the rectangle's right edge reaches over the dots found right of
// it.
double ScoreBassClef(const CRecognitionPage& page, SRect& rect, std::span<std::int16_t> scratch,
                     int mode, ClefFeatureValues* values = nullptr);
// Stops as ScoreBassClef does. On return the rectangle holds the narrowed
// columns and the symbol's top and bottom.
double ScoreTrebleClef(const CRecognitionPage& page, SRect& rect, std::span<std::int16_t> scratch,
                       int mode, ClefFeatureValues* values = nullptr);
// On return the rectangle's top and bottom are the symbol's.
double ScoreCClef(const CRecognitionPage& page, SRect& rect, std::span<std::int16_t> scratch,
                  ClefFeatureValues* values = nullptr);
