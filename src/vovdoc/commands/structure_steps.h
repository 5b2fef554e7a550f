#pragma once
// Inside the structural commands: the steps several of them share.

#include "dialogs/staff_groups.h"
#include "selection/selection_marks_clear.h"
#include "vovdoc/commands/command_steps.h"
#include "vovdoc/document_views.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"

// Where a tree insert puts the new node: before or after cursor 0's.
inline constexpr int kInsertBefore = -1;
inline constexpr int kInsertAfter = 0x7FFF;

// The graphical controllers take the score as it is before a change, when
// their pane is shown.
inline void RefreshShownControllers(CEMFDoc& doc)
{
    if ((doc.m_bControllerPane & 0x0F) != 0)
        doc.GetScore()->RefreshControllers(true);
}

// The selection's marks go before a change; their area is redrawn with it.
inline void ClearSelectionBeforeChange(CEMFDoc& doc)
{
    CollectDirtyRect(*doc.GetScore(), 0, nullptr);
}

// After the staves of a score part changed: the master table's groups are
// repaired and every system takes them.
inline void RefreshStaffGroups(CScore& score)
{
    SystemStaffTable* master = score.GetMasterStaffTable(0);
    if (master == nullptr)
        return;
    NormalizeStaffGroups(*master);
    ApplyStaffGroups(score, 0);
}
