// The score document's structural commands that work on systems and the
// score part's layout: Remove System and Format Score. Each changes a
// working copy inside a score transaction; the steps that assume the change
// run only when the transaction took place, the MIDI upkeep always.

#include "app/score_document.h"

#include "app/app_settings.h"
#include "editops/measure_numbers.h"
#include "store/midi_link.h"
#include "store/score_header.h"
#include "view/ui/emf_view.h"
#include "vovdoc/cursor_guard.h"
#include "vovdoc/page_layout.h"
#include "vovdoc/score_object.h"

namespace
{

constexpr int kIdRemoveSystem = 32833;
constexpr int kIdFormatScore = 32947;
// Byte 104 of the "VOVView" block: the graphical controllers' pane.
constexpr std::size_t kControllerPaneByteOfView = 104;
// The progress units a MIDI rebuild after a structural change reports.
constexpr int kRebuildProgressUnits = 256;

void refreshShownControllers(CScore& score)
{
    if ((g_VovViewBlock.Byte(kControllerPaneByteOfView) & 0x0F) != 0)
        score.RefreshControllers(true);
}

// MIDI follows the score again after a structural change, whether or not
// the change took place.
void resumeMidi(CScore& score)
{
    IMidiLink* link = GetMidiLink();
    if (link == nullptr)
        return;
    link->EnableMidiSync(true);
    link->RebuildMidi(score.GetContext(), 0, kRebuildProgressUnits);
}

} // namespace

bool CScoreDocument::canRemoveSystem() const
{
    const CScore* score = m_Model.GetScore();
    return score != nullptr && (score->GetSystemCount(0) > 1 || score->GetPageCount(0) > 1);
}

void CScoreDocument::removeSystem()
{
    CScore* score = m_Model.GetScore();
    if (score == nullptr)
        return;
    const CCurrentScoreScope current(m_Model.GetHeader());
    refreshShownControllers(*score);
    if (!canRemoveSystem())
        return;
    if (IMidiLink* link = GetMidiLink(); link != nullptr)
        link->EnableMidiSync(false);
    const int scorePart = score->GetScorePartIndex(0);
    const double indent = score->GetFirstSystemIndent(0);
    int changed = 0;
    {
        CScoreCore working(m_Model.GetHeader(), nullptr);
        if (m_Model.BeginScoreTransaction(working) != 0) {
            {
                // A page with a scan keeps the systems below in place: the
                // removed system's height goes to the space above it.
                const CCursorGuardSet guards(&working);
                if (working.IsLastSystem(0) == 0 && working.HasPageImages(0) != 0)
                    PrepareRemoveSystem(working, 0);
            }
            working.DeleteSystem();
            ImagePageRecord record;
            record.m_nEnabled = 0;
            changed = m_Model.EndScoreTransaction(working, true, &record);
        }
    }
    if (changed != 0) {
        RenumberMeasures(score->GetContext(), scorePart);
        if (indent > -1)
            score->SetFirstSystemIndent(indent);
        updateAllScoreViews(kHintRedrawAll);
    }
    resumeMidi(*score);
}

void CScoreDocument::formatScore()
{
    CScore* score = m_Model.GetScore();
    if (score == nullptr)
        return;
    const CCurrentScoreScope current(m_Model.GetHeader());
    refreshShownControllers(*score);
    CScoreCore working(m_Model.GetHeader(), nullptr);
    if (m_Model.BeginScoreTransaction(working) != 0)
        m_Model.EndScoreTransaction(working, true, nullptr);
}

void CScoreDocument::registerStructureCommands()
{
    OnCommand(
        kIdRemoveSystem, [this] { removeSystem(); },
        [this](CCmdUI& ui) { ui.Enable(canRemoveSystem()); });
    OnCommand(kIdFormatScore, [this] { formatScore(); });
}
