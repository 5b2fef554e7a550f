#pragma once
// Where a new stem goes among the stems of a chord: stems are kept from the
// top of the chord down, up stems before down stems, so that each voice's
// stem stands where its heads are drawn.

#include "store/score_tree.h"

// In the slot chord of the cursor's stave: the place for a new stem with the
// flag nibble `stemFlags` (0x08 up, 0x04 down) and, unless `noteFlag` is 0
// (a rest), a head at the staff position of the stave-relative point. The
// place is made the slot's stem and current and its offset returned: right
// after a chord without stems, before the stem where the walk below stops,
// or after the last stem. A stem lies below the point when the middle of its
// box is below the point's y.
// - A rest stops at the first stem below the point, or, pointing up, at the
//   first stem pointing down.
// - An up stem stops at the first down stem, at the first stem without
//   direction or rest below the point, or at the first up stem whose lowest
//   head is below its position; an up stem with a head there refuses it.
// - A stem with flags but neither direction is refused.
// - A down stem passes over up stems and stops at the first stem without
//   direction or rest below the point, or at the first down stem whose
//   highest head is below its position; a down stem with a head there
//   refuses it.
// - A stem without flags stops at the first stem below the point.
// -1 when refused or no chord is in the slot.
int SeekStemInsertPos(ScoreContext* context, int cursor, SPoint point, int stemFlags, int noteFlag);
