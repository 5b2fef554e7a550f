#pragma once
// Staves of one staff linked across systems by glissandos: a stem that
// starts a glissando with no later stem of its voice in its stave goes on in
// the next system of the staff, one that ends a glissando with no earlier
// stem of its voice in the stave comes from the previous one. The MIDI
// refresh follows these links to convert a whole chain.

#include "store/score_tree.h"

struct ScoreContext;

// The staves a glissando crossing the start or the end of the stave at
// `position` reaches: the same staff of the system before (`previous`) when
// a voice's first stem ends a glissando, of the system after (`next`) when a
// voice's last stem starts one, each -1 when none. Each such glissando is
// checked first and a broken one removed (with the context's score). 1 when
// the stave has other stems, 0 when not or when the position does not
// exist. The `row` cursor is put back.
int GlissandoNeighbours(ScoreContext* context, int row, ScorePos position, ScorePos& previous,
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
