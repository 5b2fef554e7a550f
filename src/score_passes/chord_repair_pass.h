#pragma once
// Clean-up after recognition, first pass: chords and stems left without a
// box are laid out again, and a stave end left inside the staff is put
// right of it.

#include "score_passes/score_pass.h"

class CChordRepairPass : public CScorePass
{
public:
    explicit CChordRepairPass(CScore& score) : CScorePass(score) {}

protected:
    int Process() override;
};
