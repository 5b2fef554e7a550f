#pragma once
// Finding the place for a new record by x, and opening space there.

#include "store/score_tree.h"

#include <cstdint>

// Makes current the first chord-level object (a chord with its whole group
// counts as one) whose x is at or right of the stave x `x`; the stave-begin
// object is never taken, so nothing is ever placed before it. At the
// stave-end object: taken when its x plus g_nResUnit reaches `x`. Null when
// `x` lies left of the first object or nothing is found (the first object is
// then current again).
std::uint8_t* FindObjectFromX(ScoreContext* context, int cursor, int x);

// Opens `bytes` zeroed bytes in front of the object FindObjectFromX finds;
// returns their address (the current object), null when nothing is found or
// the block cannot make room.
std::uint8_t* InsertSpaceAtX(ScoreContext* context, int cursor, int x, int bytes);
