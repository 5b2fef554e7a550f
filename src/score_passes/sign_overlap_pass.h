#pragma once
// Clean-up after recognition, second pass: chords the recognition found
// over a clef, key or time signature are deleted, and the measure each
// stood in is converted into MIDI again.

#include "score_passes/score_pass.h"
#include "store/srect.h"

#include <vector>

// Sign zones kept per stave at most.
inline constexpr int kMostSignZones = 16;
// Chords deleted per stave at most.
inline constexpr int kMostOverlapDeletions = 32;

class CSignOverlapPass : public CScorePass
{
public:
    explicit CSignOverlapPass(CScore& score) : CScorePass(score) {}

protected:
    int Process() override;

private:
    void collectZones(int staffHeight);
    // The first stem whose box meets a zone; -1 when none.
    int firstStemInZone();

    std::vector<SRect> m_aZones;
};
