#include "edit_score.h"

#include "editing/edit_mode.h"
#include "platform/vov_document_block.h"
#include "store/score_header.h"
#include "store/undo_journal.h"

#include <algorithm>
#include <utility>

namespace
{

// Edit Shape armed with nothing held; off.
constexpr int kShapeArmed = 1;
constexpr int kShapeOff = 0;

void armForEditMode(CScoreInteraction& interaction)
{
    interaction.Shape().m_nState = (EditModeWord() & kModeEditShape) != 0 ? kShapeArmed : kShapeOff;
}

} // namespace

CEditScore::CEditScore(ScoreHeader* header, ScoreContext* context) : CScoreCore(header, context)
{
    // Until a view edits the score, its interaction is the idle one, armed
    // as the mode is while the score is made.
    Interaction();
    // An empty chord diagram to start new ones from.
    StampObjectType(&m_DefaultChord, OT_GUCH);
}

CEditScore::~CEditScore()
{
    // Ending an edit makes the score current; the current score stays the
    // one that was.
    const CCurrentScoreScope keepCurrent(m_pHeader);
    if (m_pInteraction != nullptr)
        m_pInteraction->EndGestures();
    m_pInteraction = nullptr;
    m_pIdle.reset();
}

const CScoreInteraction* CEditScore::answered() const
{
    return m_pInteraction != nullptr ? m_pInteraction : m_pIdle.get();
}

CScoreInteraction& CEditScore::Interaction()
{
    return const_cast<CScoreInteraction&>(std::as_const(*this).Interaction());
}

const CScoreInteraction& CEditScore::Interaction() const
{
    if (m_pInteraction != nullptr)
        return *m_pInteraction;
    if (m_pIdle == nullptr) {
        m_pIdle = std::make_unique<CScoreInteraction>();
        armForEditMode(*m_pIdle);
    }
    return *m_pIdle;
}

bool CEditScore::AttachInteraction(CScoreInteraction& interaction)
{
    if (m_pInteraction != nullptr)
        return m_pInteraction == &interaction;
    if (m_pIdle != nullptr) {
        const CCurrentScoreScope keepCurrent(m_pHeader);
        m_pIdle.reset();
    }
    armForEditMode(interaction);
    m_pInteraction = &interaction;
    return true;
}

void CEditScore::DetachInteraction(CScoreInteraction& interaction)
{
    if (m_pInteraction != &interaction)
        return;
    const CCurrentScoreScope keepCurrent(m_pHeader);
    interaction.EndGestures();
    m_pInteraction = nullptr;
}

bool CEditScore::HasPendingEdit() const
{
    const CScoreInteraction* interaction = answered();
    return interaction != nullptr && interaction->HoldsPendingEdit();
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
