#pragma once
// What undo and redo ask of the editing operations after they have put a
// score back. Installed once at start-up.
//
// The document's re-binding is skipped (as with no hooks installed) until
// the document takes it over.

#include "store/undo_hooks.h"

class CEditUndoHooks final : public IUndoHooks
{
public:
    void MergeCloseBarlines(ScoreContext* context, bool relayout) override;
    void MergeCloseBarlinesIn(ScoreContext* context, int level, bool relayout) override;
    // Numbers the measures of cursor 0's score part.
    void RenumberMeasures(ScoreContext* context) override;
    void SetSelectionFlags(ScoreContext* context, int level, bool on) override;
    void AttachContextToScore(ScoreContext* /*from*/, ScoreContext* /*to*/) override {}
};
