#pragma once
// Clean-up after recognition, fifth pass: where two voices of one chord
// share a note, the accidental the recognition gave the second head moves
// to the first, which is drawn first.

#include "score_passes/score_pass.h"

#include <vector>

class CUnisonAccidentalPass : public CScorePass
{
public:
    explicit CUnisonAccidentalPass(CScore& score) : CScorePass(score) {}

protected:
    int Process() override;

private:
    // The note heads of the stem at the offset.
    std::vector<int> headsOf(int stem);
    void moveAccidentals(int prevStem, int stem);
};
