#pragma once
// What undo and redo ask of the layers above the store after they have put a
// score back: editing operations (barlines, measure numbers, selection marks)
// and the document (which version its score object shows). Those layers
// install an implementation; with none installed the steps are skipped.

#include "platform/service_slot.h"
#include "store/score_tree.h"

class IUndoHooks
{
public:
    virtual ~IUndoHooks() = default;
    // Removes barlines closer than two resolution units to the previous one
    // and aligns the barlines of the system selected in cursor 0.
    virtual void MergeCloseBarlines(ScoreContext* context, bool relayout) = 0;
    // The same for every system of a scope, then renumbers the measures.
    virtual void MergeCloseBarlinesIn(ScoreContext* context, int level, bool relayout) = 0;
    // Numbers the measures of a score part into its barlines.
    virtual void RenumberMeasures(ScoreContext* context) = 0;
    // Marks or unmarks everything in a scope.
    virtual void SetSelectionFlags(ScoreContext* context, int level, bool on) = 0;
    // Binds the document's score object to another version.
    virtual void AttachContextToScore(ScoreContext* from, ScoreContext* to) = 0;
};

// Installs the hooks (not owned; nullptr removes them) and returns the previous.
IUndoHooks* SetUndoHooks(IUndoHooks* hooks);
IUndoHooks* GetUndoHooks();
platform::CServiceSlot<IUndoHooks*>& UndoHooksSlot();
