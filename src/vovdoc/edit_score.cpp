#include "edit_score.h"

#include "editing/edit_mode.h"
#include "platform/vov_document_block.h"
#include "store/score_header.h"
#include "store/undo_journal.h"

#include <algorithm>

CEditScore::CEditScore(ScoreHeader* header, ScoreContext* context) : CScoreCore(header, context)
{
    m_Interaction.Shape().m_nState = (EditModeWord() & kModeEditShape) != 0 ? 1 : 0;
    // An empty chord diagram to start new ones from.
    StampObjectType(&m_DefaultChord, OT_GUCH);
}

CEditScore::~CEditScore()
{
    // Ending an edit makes the score current; the current score stays the
    // one that was.
    const CCurrentScoreScope keepCurrent(m_pHeader);
    m_Interaction.EndGestures();
}

bool CEditScore::HasPendingEdit() const
{
    return m_Interaction.HoldsPendingEdit();
}

void CEditScore::BeginEdit(int kind)
{
    if (HasPendingEdit())
        return;
    m_nPendingEdit = 0;
    m_bEditJournaled = false;
    MakeCurrent();
    switch (kind) {
    case UA_SCORE:
        m_nPendingEdit = kind;
        m_bEditJournaled = JournalScoreSnapshot(m_pHeader) > 0;
        break;
    case UA_SYSTEM_GROUP:
    case UA_STAVE_GROUP:
    case UA_STAVE:
        m_nPendingEdit = kind;
        SetUndoGate(m_pHeader, 1);
        m_bEditJournaled = JournalEdit(m_pHeader, kind) > 0;
        SetUndoGate(m_pHeader, 0);
        break;
    default:
        break;
    }
}

void CEditScore::EndEdit(bool commit)
{
    if (HasPendingEdit() || m_nPendingEdit == 0)
        return;
    MakeCurrent();
    if (!commit) {
        CancelJournalEntry(m_pHeader);
        m_nPendingEdit = 0;
        return;
    }
    switch (m_nPendingEdit) {
    case UA_SYSTEM_GROUP:
    case UA_STAVE_GROUP:
        SetUndoGate(m_pHeader, 1);
        JournalStaveOrSystem(m_pHeader, m_nPendingEdit);
        SetUndoGate(m_pHeader, 0);
        break;
    case UA_SCORE:
        JournalScoreSnapshot(m_pHeader);
        break;
    case UA_STAVE:
        SetUndoGate(m_pHeader, 1);
        JournalCurrentStave(m_pHeader);
        SetUndoGate(m_pHeader, 0);
        break;
    default:
        break;
    }
    m_nPendingEdit = 0;
}

void CEditScore::RevertEdit()
{
    if (HasPendingEdit() || m_nPendingEdit == 0)
        return;
    if (!m_bEditJournaled) {
        EndEdit(false);
        return;
    }
    // The state after the edit is recorded so that the journal's own undo
    // can put the state before it back; the step is then forgotten.
    EndEdit(true);
    ScoreContext* previous = nullptr;
    if (Undo(m_pHeader, &previous) != 0 && previous != nullptr)
        AttachContext(previous);
    ClearRedo(m_pHeader);
}

bool CEditScore::IsInsertToneOn() const
{
    return m_pRunModes != nullptr && (*m_pRunModes & kRunModeMouseNoteEntry) != 0 &&
           (g_VovDocBlock.OptionWord1() & kDocOpt1InsertTone) != 0;
}
