#pragma once
// The most a clef's fuzzy score can still come to while some of its
// features are not yet measured, so that a candidate of collecting mode
// that cannot pass kClefCollectScore stops before its dearest walks.

#include "recognition/symbols/fuzzy_membership.h"

#include <array>
#include <cstddef>
#include <initializer_list>

// The weighted mean of `rows` (features and the result row, as
// FuzzyMembership takes them) with each feature of `pending` taken at its
// core's low end, where its membership is 1. No membership exceeds 1 and
// the mean adds the same terms in the same order, so the score once every
// feature is measured is never above this value, rounding included.
template <std::size_t N>
double FuzzyCeiling(const std::array<FuzzyFeature, N>& rows, std::initializer_list<int> pending)
{
    std::array<FuzzyFeature, N> best = rows;
    for (const int k : pending)
        best[static_cast<std::size_t>(k)].value = best[static_cast<std::size_t>(k)].coreLow;
    return FuzzyMembership(best.data(), static_cast<int>(N));
}

// A collecting score's stop between its walks: whether, with the features
// of the walks still to come counted perfect, the score cannot pass `pass`;
// Ceiling() is then what the score returns. A score that may not stop (a
// clef being read, or one whose features are reported) never does.
template <std::size_t N> class CFuzzyStop
{
public:
    CFuzzyStop(const std::array<FuzzyFeature, N>& rows, bool mayStop, double pass)
        : m_Rows(rows), m_bMayStop(mayStop), m_dPass(pass)
    {
    }

    bool CannotPass(std::initializer_list<int> pending)
    {
        if (!m_bMayStop)
            return false;
        m_dCeiling = FuzzyCeiling(m_Rows, pending);
        return m_dCeiling <= m_dPass;
    }
    double Ceiling() const { return m_dCeiling; }

private:
    const std::array<FuzzyFeature, N>& m_Rows;
    bool m_bMayStop;
    double m_dPass;
    double m_dCeiling = 0;
};
