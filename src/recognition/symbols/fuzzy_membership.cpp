/*
 * Rates each measured value from 0 to 1 by its place on a trapezoid, then blends the ratings by
 * weight into one score.
 */
#include "recognition/symbols/fuzzy_membership.h"

#include <cassert>

namespace
{

double TrapezoidMembership(const FuzzyFeature& f)
{
    if (f.value < f.low || f.value > f.high)
        return 0.0;
    // The core is tested first, so a core edge on an outer bound is inside.
    if (f.coreLow <= f.value && f.value <= f.coreHigh)
        return 1.0;
    // With low 0.6, coreLow 0.75 and value 0.66 this gives 0.06 / 0.15 = 0.4; the narrow-ramp test
    // also prevents division by zero.
    if (f.value < f.coreLow)
        return f.coreLow - f.low < kFuzzyNarrowRamp ? 0.5 : (f.value - f.low) / (f.coreLow - f.low);
    return f.high - f.coreHigh < kFuzzyNarrowRamp ? 0.5 : (f.high - f.value) / (f.high - f.coreHigh);
}

} // namespace

double FuzzyMembership(FuzzyFeature* rows, int n)
{
    assert(n >= 1);
    double weights = 0.0;
    double weighted = 0.0;
    for (int k = 0; k < n - 1; ++k) {
        rows[k].membership = TrapezoidMembership(rows[k]);
        weights += rows[k].weight;
        weighted += rows[k].weight * rows[k].membership;
    }
    // With n == 1 the loop adds nothing, so the result is 0.
    const double result = weights > kFuzzyNoWeight ? weighted / weights : 0.0;
    rows[n - 1].value = result;
    rows[n - 1].membership = result;
    return result;
}
