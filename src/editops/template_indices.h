#pragma once
// Instrument-template indices folded back into range after the template
// table was replaced by a shorter one.

#include "store/score_tree.h"

// With n templates: in every score part, each part entry's template index
// that is neither -1 nor below n becomes index mod n, and each voice template
// byte of the master staff table and of every system's staff table that is
// not below n becomes byte mod n (all 36 entries of each table, whatever
// their counts). With no templates at all every index is left as it is.
// Cursor 3 walks the score and is left at level 16.
void FitTemplateIndices(ScoreContext* context);
