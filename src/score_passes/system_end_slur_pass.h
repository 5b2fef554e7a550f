#pragma once
// Clean-up after recognition, third pass: a slur the recognition found
// from a system's last chord to the system's end is the first half of a tie
// across the break; it is replaced by ties of that chord's notes. A slur
// over a single chord at a page's first systems is dropped.

#include "score_passes/score_pass.h"

class CSystemEndSlurPass : public CScorePass
{
public:
    explicit CSystemEndSlurPass(CScore& score) : CScorePass(score) {}

protected:
    int Process() override;

private:
    // The chord the slur starts on: the first note (or rest) of the stave
    // walk that lies no more than 10 units left of the slur's start point;
    // -1 when none does.
    int chordAtSlurStart(int slur);
    // Ties every note of the chord to its partner, curving on the slur's
    // side; the number of ties made.
    int tieChord(int chord, int slur);
    // Removes the slur's start and, when it lies in this stave, its end.
    void removeSlur(int slur, int end);
};
