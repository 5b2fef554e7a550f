#pragma once
// Stepping backwards in an object stream. Streams can only be walked
// forwards, so each step walks from the stave's first object up to the
// current one and takes the object before it.
//
// Both work on the stave selected in the cursor and move its iteration: the
// walk restarts from the first object, so the slot's chord, stem and note are
// those of the step's result afterwards.

#include "store/score_tree.h"

#include <cstdint>

// Makes the object before the current one current and returns it; null when
// the current object is the first (offset 0), the current offset is no
// object's, or no stave is selected.
std::uint8_t* PrevObject(ScoreContext* context, int cursor);

// The same for chord-level objects (a chord with its whole group counts as
// one, and the stave-begin object is one): the last such object before the
// current object becomes current and the slot's chord. Null when the current
// object is the first or no stave is selected.
std::uint8_t* PrevChord(ScoreContext* context, int cursor);
