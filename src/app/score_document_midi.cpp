// The score document's commands on its bound MIDI document and the graphical
// controllers: Playback > Refresh MIDI, Reset and Normalize Velocity (of the
// notes), Reset and Normalize Tempo.

#include "app/score_document.h"

#include "app/app_seams.h"
#include "app/score_midi_seam.h"
#include "notation_tools/score_wide_edits.h"
#include "platform/wait_cursor.h"
#include "store/score_header.h"
#include "store/undo_journal.h"
#include "vovdoc/commands/command_steps.h"
#include "vovdoc/cursor_guard.h"
#include "vovdoc/document_views.h"
#include "vovdoc/score_object.h"

#include <functional>

namespace
{

constexpr int kIdRefreshMidi = 32937;
constexpr int kIdResetVelocity = 32991;
constexpr int kIdResetTempo = 32992;
constexpr int kIdNormalizeVelocity20 = 33140;
constexpr int kIdNormalizeVelocity80 = 33143;
constexpr int kIdNormalizeTempo20 = 33144;
constexpr int kIdNormalizeTempo80 = 33147;
// The controllers the pane shows while its high four bits are 1 and 2.
constexpr int kVelocityController = 1;
constexpr int kTempoController = 2;

} // namespace

void CScoreDocument::registerMidiCommands()
{
    OnCommand(kIdRefreshMidi, [this] {
        CScore* score = m_Model.GetScore();
        if (score == nullptr)
            return;
        const CCursorGuardSet guards(score);
        ScoreMidiLink().RefreshParts(m_Model, 1);
    });
    // The tempo controller's data changes in an undoable step; the score's
    // own controllers follow once that took place.
    const auto changeTempo = [this](const std::function<bool(CScoreCore&)>& change) {
        CScore* score = m_Model.GetScore();
        if (score == nullptr)
            return;
        const CCurrentScoreScope current(m_Model.GetHeader());
        bool changed = false;
        {
            CScoreCore working(m_Model.GetHeader(), nullptr);
            if (m_Model.BeginScoreTransaction(working) != 0) {
                changed = change(working);
                if (m_Model.EndScoreTransaction(working, true, nullptr) == 0)
                    changed = false;
            }
        }
        if (changed) {
            change(*score);
            RebuildScoreMidi(score->GetContext(), 0);
        }
        if (m_Model.ControllerPaneShows(kTempoController)) {
            score->RefreshControllers(true);
            updateAllScoreViews(kHintRedrawAll);
        }
    };
    // The notes' velocities change in one undoable edit of the whole score;
    // an edit that changed nothing leaves no undo step.
    const auto changeVelocity = [this](const std::function<int(CScore&)>& change) {
        CScore* score = m_Model.GetScore();
        if (score == nullptr)
            return;
        const CCurrentScoreScope current(m_Model.GetHeader());
        const CCursorGuard keep(score, 0, false);
        const platform::CWaitCursor wait;
        CUndoableEdit edit(*score, UA_SCORE);
        const bool changed = change(*score) != 0;
        if (!changed) {
            edit.Revert();
            return;
        }
        edit.End(true);
        m_Model.SetModifiedFlag(true);
        if (m_Model.ControllerPaneShows(kVelocityController))
            score->RefreshControllers(false);
        updateAllScoreViews(kHintRedrawAll);
    };
    const UpdateHandler withScore = [this](CCmdUI& ui) { ui.Enable(m_Model.GetScore() != nullptr); };
    OnCommand(
        kIdResetVelocity,
        [changeVelocity] { changeVelocity([](CScore& score) { return ResetVelocities(score); }); },
        withScore);
    OnCommandRange(
        kIdNormalizeVelocity20, kIdNormalizeVelocity80,
        [changeVelocity](int id) {
            const double fraction = 0.2 * (id - kIdNormalizeVelocity20 + 1);
            changeVelocity(
                [fraction](CScore& score) { return NormalizeVelocities(score, fraction); });
        },
        withScore);
    OnCommand(kIdResetTempo, [changeTempo] {
        changeTempo([](CScoreCore& score) { return score.ClearControllerData() != 0; });
    });
    OnCommandRange(kIdNormalizeTempo20, kIdNormalizeTempo80, [changeTempo](int id) {
        const double factor = 0.2 * (id - kIdNormalizeTempo20 + 1);
        const platform::CWaitCursor wait;
        changeTempo([factor](CScoreCore& score) { return score.ScaleControllerData(factor); });
    });
}
