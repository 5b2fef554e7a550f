#pragma once
// ITempoScore: the score object as the tempo buffer sees it. The score
// object lives above the playback library, so the buffer reaches it through
// these few services; the score's data it reads through the store.

#include "store/score_tree.h"

class ITempoScore
{
public:
    virtual ~ITempoScore() = default;
    virtual ScoreHeader* Header() const = 0;
    // Makes the header current and returns the score's version; null when
    // the score has none.
    virtual ScoreContext* Context() = 0;
    // The score's version, leaving the current header alone.
    virtual ScoreContext* GetContext() const = 0;
    // The part of row `n` of the staff table of the cursor's system; -1 when
    // out of range.
    virtual int GetStaffEntryPart(int cursor, int n) const = 0;
    // Selects on the cursor the stave before `position` (the same row of the
    // previous system, or the last system of the previous page); non-zero,
    // with its position in `out`, when there is one.
    virtual int StepScorePosBack(ScorePos position, ScorePos* out, int cursor) = 0;
    // Selects the position on the cursor; 1 when it exists.
    virtual int CheckScorePos(ScorePos position, int cursor) = 0;
};
