/*
 * Routes the undo hooks to free functions of the same names, with `::` keeping the methods from
 * calling themselves.
 */
#include "editops/edit_undo_hooks.h"

#include "editops/measure_numbers.h"
#include "editops/selection_marks.h"
#include "editops/system_barlines.h"
#include "store/score_cursor.h"

void CEditUndoHooks::SetSelectionFlags(ScoreContext* context, int level, bool on)
{
    ::SetSelectionFlags(context, level, on);
}

void CEditUndoHooks::MergeCloseBarlines(ScoreContext* context, bool relayout)
{
    ::MergeCloseBarlines(context, relayout);
}

void CEditUndoHooks::MergeCloseBarlinesIn(ScoreContext* context, int level, bool relayout)
{
    ::MergeCloseBarlinesIn(context, level, relayout);
}

// The part is read at the time of the call, so cursor 0 must already stand in it.
void CEditUndoHooks::RenumberMeasures(ScoreContext* context)
{
    ::RenumberMeasures(context, GetScorePartIndex(context, 0));
}
