#include "editops/edit_undo_hooks.h"

#include "editops/selection_marks.h"

void CEditUndoHooks::SetSelectionFlags(ScoreContext* context, int level, bool on)
{
    ::SetSelectionFlags(context, level, on);
}
