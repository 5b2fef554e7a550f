#pragma once
// The signature zone: the objects of a stave after its stave-begin record
// and before its first chord, where clefs and key and time signatures stand.
// Each reader walks the cursor's stave object by object from the record after
// the stave-begin record and stops by its own rule, measured in the stave
// height h (the stave-begin record's box height) against each object's
// anchor x.

#include "store/score_tree.h"

// The clef code (low 7 bits) of the clef at which the zone walk stops; 0 when
// it stops at anything else. It stops at a clef, grace chord, key signature,
// chord or trill, at a barline beyond h/2 and at any other object beyond 4h.
int GetStartClef(ScoreContext* context, int cursor);

// The sum of the sizes of the records the zone walk passes before a grace
// chord, chord or trill, a barline beyond h/2 or any other object at 2h or
// beyond; 0 when the zone holds no clef, key or time signature. Otherwise
// the cursor is left on the zone's first clef, key or time signature.
int GetLeadingSignaturesSize(ScoreContext* context, int cursor);

// The stave height of the cursor's stave: its stave-begin record's box
// height; 0 below a stave.
int StaveBeginHeight(ScoreContext* context, int cursor);
