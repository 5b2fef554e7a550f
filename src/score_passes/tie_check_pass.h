#pragma once
// The tie check run before a transposition: a tie end whose start was never
// met (in this stave or an earlier one) is removed, at most
// kMostTieRemovals per stave.

#include "score_passes/score_pass.h"

#include <array>
#include <cstdint>

// Unmatched tie ends removed per stave at most.
inline constexpr int kMostTieRemovals = 8;
// Tie starts remembered, the oldest dropped first.
inline constexpr int kTieRing = 32;

class CTieCheckPass : public CScorePass
{
public:
    explicit CTieCheckPass(CScore& score);

protected:
    int Process() override;

private:
    // The ring slot holding the id, newest first; -1 when none.
    int find(std::uint16_t id) const;

    std::array<std::uint16_t, kTieRing> m_aIds{};
    std::array<bool, kTieRing> m_aUsed{};
    int m_nNext = 0;
};
