#pragma once
// What undo and redo ask of the editing operations after they have put a
// score back. Installed once at start-up.
//
// Only the clearing of selection marks is done here so far; the barline
// merge, the measure numbering and the document's re-binding are skipped
// (as with no hooks installed) until their operations take them over.

#include "store/undo_hooks.h"

class CEditUndoHooks final : public IUndoHooks
{
public:
    void MergeCloseBarlines(ScoreContext* /*context*/, bool /*relayout*/) override {}
    void MergeCloseBarlinesIn(ScoreContext* /*context*/, int /*level*/, bool /*relayout*/) override
    {
    }
    void RenumberMeasures(ScoreContext* /*context*/) override {}
    void SetSelectionFlags(ScoreContext* context, int level, bool on) override;
    void AttachContextToScore(ScoreContext* /*from*/, ScoreContext* /*to*/) override {}
};
