#pragma once
// Whether a stem entered at a point joins a chord: the point, grown by a
// little, must meet the chord's band (its extent across, from two stave
// heights above the stave to three below), and the chord must have room for
// another voice. Note entry and its join test share it.

#include "store/score_tree.h"
#include "store/srect.h"

enum class ChordJoin {
    Beside,  // no band, or the point misses it
    Refused, // no ordinary chord, or the score part's voice limit is reached
    Full,    // no stem yet, or four
    Joins,
};

// The page point grown and clipped to the page, then made relative to the
// stave rectangle (so that a point above the staff keeps its box).
SRect JoinPointBox(SPoint page, const SRect& staff);

// The verdict on the chord-level record at `chord` of the cursor's stave,
// which becomes the slot's chord and current. With `markDropped`, a voice
// limit reached sets bit 7 of the score part's limit byte, which tells the
// recognition that notes were dropped.
ChordJoin JudgeChordJoin(ScoreContext* context, int cursor, int chord, const SRect& pointBox,
                         bool markDropped);
