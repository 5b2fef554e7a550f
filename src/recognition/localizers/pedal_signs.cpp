/*
 * Sets up the two pedal signs with their symbol numbers, expected features and limits through one
 * base constructor, and measures how far a candidate's features lie from the expected ones. Each
 * sign's Localize checks its size first, then rejects a distance above m_nLimit.
 */
#include "recognition/localizers/pedal_signs.h"

#include <cmath>

namespace {
// The wide mark's expected features and the distance it accepts.
constexpr std::array<std::int32_t, 6> kPedalWideFeatures = {278, 167, 25, 13, 0, 5};
constexpr int kPedalWideLimit = 45; // feature units
// The compact mark's.
constexpr std::array<std::int32_t, 6> kPedalCompactFeatures = {227, 8, 5, 2, 0, 0};
constexpr int kPedalCompactLimit = 35; // feature units
constexpr int kPedalWideSymbol = 16532;
constexpr int kPedalCompactSymbol = 16533;
} // namespace

CLocSignList::CLocSignList(int symbolId, const std::array<std::int32_t, 6>& expected, int limit)
    : m_nSymbolId(static_cast<std::int16_t>(symbolId)), m_Expected(expected), m_nLimit(limit)
{
}

int CLocSignList::Distance(const ShapeFeatures& features) const
{
    double sum = 0.0;
    for (std::size_t k = 0; k < m_Expected.size(); ++k) {
        const double d = static_cast<double>(features.f[k]) - m_Expected[k];
        sum += d * d;
    }
    // Truncation lets in a little more than the limit says: a distance of 45.9 becomes 45, which a
    // limit of 45 accepts.
    return static_cast<int>(std::sqrt(sum));
}

CLocPedalWide::CLocPedalWide() : CLocSignList(kPedalWideSymbol, kPedalWideFeatures, kPedalWideLimit) {}

CLocPedalCompact::CLocPedalCompact() : CLocSignList(kPedalCompactSymbol, kPedalCompactFeatures, kPedalCompactLimit) {}
