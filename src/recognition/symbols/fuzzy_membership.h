#pragma once
// The weighted trapezoid membership that the stave code's shape tests share.

// One feature: its weight, the trapezoid (low..high outside, coreLow..coreHigh
// the core where membership is 1), the measured value and its membership.
struct FuzzyFeature {
    double weight;
    double low;
    double high;
    double coreLow;
    double coreHigh;
    double value;
    double membership;
};

// A ramp narrower than this counts as a step with membership 0.5 on it.
inline constexpr double kFuzzyNarrowRamp = 0.00001;
// Weights adding up to no more than this give no membership.
inline constexpr double kFuzzyNoWeight = 0.00001;

// rows[0..n-2] are the features, rows[n-1] receives the result: each
// feature's membership is computed, and their weighted mean (0 when the
// weights add up to at most kFuzzyNoWeight) is stored as the last row's
// value and membership and returned. The caller guarantees n >= 1.
double FuzzyMembership(FuzzyFeature* rows, int n);
