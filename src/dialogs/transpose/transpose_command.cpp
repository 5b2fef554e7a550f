/*
 * Carries out the Transpose command on the score at cursor 0. It reads where the cursor and the
 * selection stand, fills a sheet with them and the saved settings, and after OK turns the answers
 * into a job that runs inside one undoable edit. The sheet shows display numbers while the job
 * takes measure numbers, so nOffset is added on the way in and taken off on the way out. Staves
 * are chosen by combo entry, counted from 1, and resolved to parts through the master staff table.
 */
#include "dialogs/transpose/transpose_command.h"

#include "app/app_settings.h"
#include "editops/selection_marks.h"
#include "layout/record_locators.h"
#include "platform/message_box.h"
#include "platform/progress.h"
#include "store/score_cursor.h"
#include "store/stave_scans.h"
#include "transposition/transposition_run.h"
#include "vovdoc/commands/command_steps.h"
#include "vovdoc/cursor_guard.h"
#include "vovdoc/document_views.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/instrument_templates.h"
#include "vovdoc/score_object.h"

#include <algorithm>

namespace
{

constexpr int kIdsTranspositionFailed = 24744;
constexpr int kWholeScoreEdit = 32;
constexpr int kCommandCursor = 0;

// Where cursor 0 stands when the command starts, and what the sheet needs
// of the score.
struct TransposeContextAtCursor {
    int nScorePart = 0;
    int nStaffPart = -1; // the staff-table part of cursor 0's stave
    int nMeasure = 1;
    int nSelectedFirst = 0; // the selection's measures; 0 when none
    int nSelectedLast = 0;
    bool bStemsSelected = false;
    int nLastMeasure = 1;
    int nOffset = 0; // display number - measure number
};

TransposeContextAtCursor readContext(CScore& score)
{
    ScoreContext* context = score.GetContext();
    TransposeContextAtCursor at;
    // The lookups work in cursor 0's score part: a score just opened has
    // none selected yet.
    if (GetCursorLevel(context, kCommandCursor) < SL_SCOREPART)
        score.SelectScorePart(kCommandCursor, 0);
    at.nScorePart = std::max(0, score.GetScorePartIndex(kCommandCursor));
    at.nStaffPart = score.GetStaffEntryPart(kCommandCursor, score.GetStaveIndex(kCommandCursor));
    // Without a stave in cursor 0, the score part's first staff.
    const SystemStaffTable* master = score.GetMasterStaffTable(kCommandCursor);
    if (at.nStaffPart < 0 && master != nullptr && master->m_nCount > 0)
        at.nStaffPart = master->m_aEntries[0].m_bPart;
    at.nMeasure = std::max(1, BarPos(&score, kCommandCursor).m_nBar);
    const int selected = GetSelectedMeasureRange(score, kCommandCursor);
    // The range comes packed, first measure in the low 16 bits, last in the high 16: 0x00080005 is
    // measures 5 to 8. A first measure of 0 means no selection.
    at.nSelectedFirst = selected & 0xFFFF;
    at.nSelectedLast = (selected >> 16) & 0xFFFF;
    at.bStemsSelected = SelectionHasStems(context);
    BarPos last(&score, kCommandCursor);
    at.nLastMeasure = std::max(1, last.SetScorePart(at.nScorePart));
    at.nOffset = context->m_nStartMeasure;
    return at;
}

// The staff-table part of a combo entry (0: cursor 0's part).
int partOfEntry(CScore& score, const TransposeContextAtCursor& at, int entry)
{
    const SystemStaffTable* master = score.GetMasterStaffTable(kCommandCursor);
    // Entry n is m_aEntries[n - 1]; an entry past the table falls back to the cursor's part, as 0
    // does.
    if (entry <= 0 || master == nullptr || entry > master->m_nCount)
        return at.nStaffPart;
    return master->m_aEntries[entry - 1].m_bPart;
}

std::vector<std::string> partNames(CScore& score)
{
    std::vector<std::string> names;
    const SystemStaffTable* master = score.GetMasterStaffTable(kCommandCursor);
    ScoreCursor* cursor = GetScoreCursor(score.GetContext(), kCommandCursor);
    if (master == nullptr || cursor == nullptr || cursor->m_pScorePart == nullptr)
        return names;
    // Table order must be kept, since the name at index n belongs to combo entry n + 1.
    for (int n = 0; n < master->m_nCount; ++n)
        names.push_back(GetInstrumentName(cursor->m_pScorePart->m_aParts,
                                          master->m_aEntries[n].m_bPart,
                                          score.GetInstrumentTemplates()));
    return names;
}

// The engine's two values by type.
std::pair<int, int> engineValues(const TransposeSheetChoice& choice, int currentKey, int targetKey)
{
    // What the two values mean depends on the type, so they must be read together with job.nType.
    const CTransposeSettings& settings = choice.m_Settings;
    switch (settings.m_nType) {
    case kTransposeClef:
        return {choice.m_nClef, settings.m_nOctaves};
    case kTransposeKey:
        return {targetKey - currentKey, settings.m_nDirection};
    default:
        return {settings.m_nHalfSteps, settings.m_nDirection};
    }
}

} // namespace

// Returns 1 when the score was transposed, 0 without a score, after Cancel or after a failed run.
int OnTranspose(CEMFDoc& doc, ITransposeDialog& dialog)
{
    CScore* score = doc.GetScore();
    if (score == nullptr)
        return 0;
    // Made before readContext, which may itself select a score part in cursor 0.
    const CCursorGuard cursorGuard(score, kCommandCursor, true);
    CTransposeSettings settings;
    settings.Load(g_TranspBlock);
    const TransposeContextAtCursor at = readContext(*score);

    TransposeSheetChoice choice;
    choice.m_Settings = settings;
    choice.m_nFirstMeasure = 1 + at.nOffset;
    choice.m_nLastMeasure = at.nLastMeasure + at.nOffset;
    const bool selection = at.nSelectedFirst > 0;
    choice.m_nFrom = (selection ? at.nSelectedFirst : 1) + at.nOffset;
    choice.m_nThrough = (selection ? at.nSelectedLast : at.nLastMeasure) + at.nOffset;
    choice.m_nRange = at.bStemsSelected ? kRangeSelectedArea : kRangeEntireScore;
    choice.m_aPartNames = partNames(*score);
    const int currentKeyAtCursor = GetKeySigAtBar(score, kCommandCursor, at.nMeasure, at.nStaffPart);
    const int currentClef = GetClefAtBar(score, kCommandCursor, at.nMeasure, at.nStaffPart);
    choice.m_nKey = currentKeyAtCursor;
    choice.m_nClef = currentClef;

    // Turns a per-bar lookup into one the sheet can call with a display number and a combo entry.
    // The result refers to the local context, so the sheet must not outlive this call.
    const auto lookup = [&](int (*valueAt)(IScoreHost*, int, int, int)) {
        return [score, &at, valueAt](int measure, int entry) {
            return valueAt(score, kCommandCursor, measure - at.nOffset, partOfEntry(*score, at, entry));
        };
    };
    // The combo entry of the cursor's stave, the first one with its part; 0 when no entry has it.
    const int cursorEntry = [&] {
        const SystemStaffTable* master = score->GetMasterStaffTable(kCommandCursor);
        for (int n = 0; master != nullptr && n < master->m_nCount; ++n)
            if (master->m_aEntries[n].m_bPart == at.nStaffPart)
                return n + 1;
        return 0;
    }();
    CTransposeSheet sheet(choice, cursorEntry, lookup(GetKeySigAtBar), lookup(GetClefAtBar));
    if (!dialog.ShowTransposeSheet(sheet))
        return 0;
    const TransposeSheetChoice& chosen = sheet.Choice();
    // Done only after OK, so Cancel leaves the stored settings as they were.
    chosen.m_Settings.ApplyToGlobals();

    TransposeJobSettings job;
    job.nScorePart = at.nScorePart;
    // A selected area uses the measures read at the start, which carry no offset; a typed range
    // loses it here, so with an offset of 4, 5 to 12 becomes 1 to 8. The entire score leaves the
    // job's own defaults.
    if (chosen.m_nRange == kRangeSelectedArea) {
        job.nFirstMeasure = at.nSelectedFirst;
        job.nLastMeasure = at.nSelectedLast;
    } else if (chosen.m_nRange == kRangeMeasures) {
        job.nFirstMeasure = chosen.m_nFrom - at.nOffset;
        job.nLastMeasure = chosen.m_nThrough - at.nOffset;
    }
    int currentKey = currentKeyAtCursor;
    // A single part may be in another key than the cursor's, so its key is read afresh at the
    // first measure to transpose; otherwise the cursor's key serves.
    if (chosen.m_nPart - 1 >= 0) {
        job.nPart = partOfEntry(*score, at, chosen.m_nPart);
        currentKey = GetKeySigAtBar(score, kCommandCursor, std::max(1, job.nFirstMeasure), job.nPart);
    } else {
        job.nPart = chosen.m_nRange == kRangeSelectedArea ? kSelectedStaves : kAllParts;
    }
    // The sheet counts voices from 1: voice 1 goes to the job as 0, and 0 as -1.
    job.nVoice = chosen.m_nVoice - 1;
    const int targetKey = chosen.m_nKey;
    job.nCurrentKey = currentKey;
    job.nTargetKey = targetKey;
    job.bAdjustStems = chosen.m_Settings.m_bAdjustStems;
    job.bTransposeSymbols = chosen.m_Settings.m_bTransposeSymbols;
    job.nType = chosen.m_Settings.m_nType;
    job.nStrategy = chosen.m_Settings.m_nStrategy;
    job.nCurrentClef = currentClef;
    job.bMoveRests = chosen.m_Settings.m_bMoveRests;
    const auto [a, b] = engineValues(chosen, currentKey, targetKey);

    // Opened before the transposition runs, so that Revert can take back the whole run.
    CUndoableEdit edit(*score, kWholeScoreEdit);
    TranspositionResult result;
    {
        ProgressBegin(IDS_PROGRESS_TRANSPOSITION, true);
        ProgressSetRange(0, CountPartStaves(score->GetContext(), kCommandCursor, at.nScorePart));
        ProgressSetStep(1);
        // Lives until the closing brace, so the pause is over before the failure message or the
        // MIDI rebuild.
        const CMidiSyncPause syncOff;
        result = RunTransposition(*score, job, a, b, chosen.m_Settings.m_bAskNewChordSymbol);
        ProgressEnd();
    }
    if (result.bFailed) {
        // Taken back whole, and forgotten: Redo must not apply it again.
        edit.Revert();
        platform::ShowMessage(kIdsTranspositionFailed, 0, platform::MsgButtons::Ok,
                              platform::MsgIcon::None);
        return 0;
    }
    // Reached only by a run that did not fail; the edit stays open until the views are told and
    // the MIDI is rebuilt.
    doc.SetModifiedFlag(true);
    ViewHintRecord hint;
    hint.m_rcArea = {0, 0, 0, 0};
    hint.m_nFlag2 = 1;
    doc.UpdateAllViews(kContentChangedHint, hint);
    RebuildScoreMidi(score->GetContext(), kCommandCursor);
    edit.End(true);
    return 1;
}
