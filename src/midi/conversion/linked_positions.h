#pragma once
// Staves of one staff linked across systems by glissandos: a stem that
// starts a glissando with no later stem of its voice in its stave goes on in
// the next system of the staff, one that ends a glissando with no earlier
// stem of its voice in the stave comes from the previous one.

#include "store/score_tree.h"

struct ScoreContext;

// The positions (score part, page, system, staff id in the stave field)
// linked before and after `position` (-1 when none); 0 when the position does
// not exist. `cursor` is used and left on the position.
int GetLinkedPositions(ScoreContext* context, int cursor, ScorePos position, ScorePos& previous,
                       ScorePos& next);
// Steps `position` to the same staff id in the next system (or the first
// system of the next page) of its score part; 0 at the end.
int StepLinkedPosition(ScoreContext* context, int cursor, ScorePos& position);

inline int ScorePartOf(ScorePos position)
{
    return static_cast<int>(position >> 24) & 0x1F;
}
inline int PageOf(ScorePos position)
{
    return static_cast<int>(position >> 16) & 0xFF;
}
inline int SystemOf(ScorePos position)
{
    return static_cast<int>(position >> 8) & 0xFF;
}
inline int StaffOf(ScorePos position)
{
    return static_cast<int>(position) & 0xFF;
}
