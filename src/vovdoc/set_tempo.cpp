// The score's tempo as the document sets it: from Edit > Tempo, the view's
// tempo marks and the MIDI document's tempo changes.

#include "vovdoc/emf_doc.h"

#include "store/midi_link.h"
#include "vovdoc/document_views.h"
#include "vovdoc/score_object.h"

namespace
{

constexpr int kTempoController = 2;
// "MIDI creation, please wait..."
constexpr int kMidiCreationText = 256;

} // namespace

void CEMFDoc::UpdateAllViews(int hint, const ViewHintRecord& record)
{
    if (m_pViews != nullptr)
        m_pViews->UpdateAllViews(hint, record);
}

bool CEMFDoc::ControllerPaneShows(int kind) const
{
    return (m_bControllerPane & 0x0F) != 0 && (m_bControllerPane >> 4) == kind;
}

void CEMFDoc::SetTempo(int tempo, int redraw)
{
    if (m_pScore == nullptr)
        return;
    ScoreContext* context = m_pScore->GetContext();
    context->m_nTempo = static_cast<std::int16_t>(tempo);
    if (IScoreControllers* controllers = m_pScore->GetControllers())
        controllers->AttachDocument(*m_pScore, true);
    if (IMidiLink* link = GetMidiLink())
        link->RebuildMidi(context, 0, kMidiCreationText);
    SetModifiedFlag(true);
    if (ControllerPaneShows(kTempoController)) {
        m_pScore->RefreshControllers(true);
        UpdateAllViews(kHintRedrawAll, ViewHintRecord{});
        return;
    }
    if (redraw == 0) {
        UpdateAllViews(kHintRedrawAll, ViewHintRecord{{0, 0, 0, 0}, 1, 1});
        return;
    }
    UpdateAllViews(redraw, ViewHintRecord{});
}
