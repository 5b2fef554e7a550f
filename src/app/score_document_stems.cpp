// The score document's commands on the selected stems: Edit > Special >
// Swap Stems, Flip Stem, Beam Notes, Vertical Alignment and Split Voices,
// Edit > Default Voices and the voice items. Each runs over the selection as
// one undoable edit of the whole score, committed only when something
// changed and put back otherwise, and the selection's area is redrawn.

#include "app/score_document.h"
#include "editops/selection_marks.h"
#include "layout/selection_stems.h"
#include "notation_tools/articulation_tool.h"
#include "notation_tools/chord_voice_commands.h"
#include "notation_tools/stem_commands.h"
#include "selection/selection_marks_clear.h"
#include "store/score_header.h"
#include "view/ui/emf_view.h"
#include "vovdoc/cursor_guard.h"
#include "vovdoc/score_object.h"

namespace
{

constexpr int kIdSwapStems = 61472;
constexpr int kIdBeamNotes = 32895;
constexpr int kIdVerticalAlignment = 32901;
constexpr int kIdSplitVoices = 32936;
constexpr int kIdDefaultVoices = 32892;
constexpr int kIdDeleteSelectedArticulations = 32900;
// The voice items of the Voice Color menu: voices 1..4 by id, stored as the
// voice numbers 0..3.
constexpr int kIdFirstVoice = 300;
constexpr int kIdLastVoice = 303;
// The whole score: a selection may reach over every page.
constexpr int kScoreEdit = 32;

} // namespace

bool CScoreDocument::runOnSelectedStems(int (*worker)(CScore&, int), int value)
{
    CScore* score = m_Model.GetScore();
    if (score == nullptr)
        return false;
    const CCurrentScoreScope current(m_Model.GetHeader());
    if (!SelectionHasStems(score->GetContext()))
        return false;
    {
        const CCursorGuard keep(score, 0, false);
        CUndoableEdit edit(*score, kScoreEdit);
        // Nothing done, or a store failure (-1) half way: the score goes
        // back to the state before the command.
        if (worker(*score, value) > 0)
            edit.End(true);
        else
            edit.Revert();
        CollectDirtyRect(*score, 0, nullptr);
    }
    updateAllScoreViews(kHintInvalidateArea);
    return true;
}

void CScoreDocument::registerStemCommands()
{
    OnCommand(kIdDeleteSelectedArticulations, [this] {
        CScore* score = m_Model.GetScore();
        if (score == nullptr)
            return;
        const CCurrentScoreScope current(m_Model.GetHeader());
        if (DeleteSelectedArticulations(*score) == 0)
            return;
        SetModifiedFlag(true);
        updateAllScoreViews(kHintInvalidateArea);
    });
    OnCommand(kIdSwapStems, [this] {
        runOnSelectedStems([](CScore& score, int) { return SwapStemsInSelection(score); }, 0);
    });
    OnCommand(
        kIdBeamNotes,
        [this] {
            runOnSelectedStems([](CScore& score, int) { return BeamSelectedNotes(score); }, 0);
        },
        [this](CCmdUI& ui) { ui.Enable(hasSelectedStems()); });
    OnCommand(
        kIdVerticalAlignment,
        [this] {
            runOnSelectedStems([](CScore& score, int) { return AlignSelectedChords(score); }, 0);
        },
        [this](CCmdUI& ui) { ui.Enable(hasSelectedStems()); });
    OnCommand(
        kIdSplitVoices,
        [this] {
            runOnSelectedStems([](CScore& score, int) { return SplitSelectedVoices(score); }, 0);
        },
        [this](CCmdUI& ui) { ui.Enable(hasSelectedStems()); });
    OnCommand(kIdDefaultVoices, [this] {
        runOnSelectedStems([](CScore& score, int) { return ResetVoicesInSelection(score); }, 0);
    });
    // The selected stems take the chosen voice; with none selected it becomes
    // the voice of the notes to come.
    OnCommandRange(kIdFirstVoice, kIdLastVoice, [this](int id) {
        CScore* score = m_Model.GetScore();
        const auto setVoice = [](CScore& chosen, int voice) {
            return SetVoiceInSelection(chosen, voice);
        };
        if (score != nullptr && !runOnSelectedStems(setVoice, id - kIdFirstVoice))
            score->ChooseVoice(id - kIdFirstVoice + 1);
    });
}

bool CScoreDocument::hasSelectedStems()
{
    CScore* score = m_Model.GetScore();
    if (score == nullptr)
        return false;
    const CCurrentScoreScope current(m_Model.GetHeader());
    return SelectionHasStems(score->GetContext());
}
