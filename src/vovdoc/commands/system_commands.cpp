// Insert system above and below, Remove system and Format Score.

#include "vovdoc/commands/structure_commands.h"

#include "editops/measure_numbers.h"
#include "editops/selection_marks.h"
#include "editops/signature_unify.h"
#include "editops/system_staves.h"
#include "layout/layout_seams.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/score_header.h"
#include "vovdoc/cursor_guard.h"
#include "vovdoc/commands/leading_signatures.h"
#include "vovdoc/page_layout.h"
#include "vovdoc/commands/structure_steps.h"

namespace
{


// Cursor 0 on staff `staff` of system `number`, cursor 3 on the same staff
// of system `neighbour`; false when either is missing.
bool selectStaffPair(ScoreContext* context, int number, int neighbour, int staff)
{
    return GoToSystemNumber(context, neighbour) != 0 &&
           SelectPathOfCursor(context, kWorkCursor, 0) &&
           SelectStave(context, kWorkCursor, staff) != 0 && GoToSystemNumber(context, number) != 0 &&
           SelectStave(context, 0, staff) != 0;
}

// The new system `number` gets a plain barline at both edges, and each of
// its staves the signatures of the staff beside it in system `neighbour`
// (the clef insertion uses cursor 3 as well, so the pair is selected again
// for every staff).
void startNewSystem(CScore& score, int number, int neighbour)
{
    ScoreContext* context = score.GetContext();
    if (GoToSystemNumber(context, number) == 0)
        return;
    GetLayoutSeams().InsertEdgeBarlines(score);
    const int staves = GetStaveCount(context, 0);
    for (int staff = 0; staff < staves; ++staff) {
        if (selectStaffPair(context, number, neighbour, staff))
            TakeLeadingSignatures(score);
    }
    GoToSystemNumber(context, number);
}

} // namespace

StructureResult InsertSystem(CEMFDoc& doc, bool below)
{
    StructureResult result;
    CScore* score = doc.GetScore();
    if (score == nullptr)
        return result;
    const CCurrentScoreScope current(doc.GetHeader());
    const SystemStaffTable* live = score->GetStaffTable(0);
    if (live == nullptr)
        return result;
    RefreshShownControllers(doc);
    ClearSelectionBeforeChange(doc);
    const SystemStaffTable neighbourTable = *live;
    const int number = GetSystemNumber(score->GetContext());
    const int scorePart = score->GetScorePartIndex(0);
    const int page = score->GetPageIndex(0);
    const int system = score->GetSystemIndex(0);
    const bool hasImages = score->HasPageImages(0) != 0;
    {
        const CMidiSyncOff syncOff;
        const double indent = score->GetFirstSystemIndent(0);
        {
            CScoreCore working(doc.GetHeader(), nullptr);
            if (doc.BeginScoreTransaction(working) != 0) {
                if (working.InsertSystem(below ? kInsertAfter : kInsertBefore, nullptr) != 0) {
                    if (SystemStaffTable* table = working.GetStaffTable(0))
                        *table = neighbourTable;
                    CreateSystemStaves(working.GetContext());
                }
                ImagePageRecord record;
                record.m_nEnabled = 1;
                result.m_bChanged =
                    doc.EndScoreTransaction(working, true, below ? &record : nullptr) != 0;
            }
        }
        if (result.m_bChanged) {
            startNewSystem(*score, below ? number + 1 : number, below ? number : number + 1);
            if (indent > -1)
                score->SetFirstSystemIndent(indent);
        }
        if (below) {
            ScoreContext* context = score->GetContext();
            UnifyTimeSignatures(context, 0);
            SelectScorePart(context, 0, scorePart);
            SelectPage(context, 0, page);
            SelectSystem(context, 0, system);
            SelectStave(context, 0, 0);
        }
    }
    RebuildScoreMidi(score->GetContext(), 0);
    // The new system's barlines and signatures came after the
    // transaction's redraw, which a page with scans may already have shown
    // while it read them.
    if (result.m_bChanged)
        doc.UpdateAllViews(kHintRedrawAll, ViewHintRecord{});
    result.m_bArrangeSystems = result.m_bChanged && hasImages;
    return result;
}

bool CanRemoveSystem(const CEMFDoc& doc)
{
    const CScore* score = doc.GetScore();
    return score != nullptr && (score->GetSystemCount(0) > 1 || score->GetPageCount(0) > 1);
}

StructureResult RemoveSystem(CEMFDoc& doc)
{
    StructureResult result;
    CScore* score = doc.GetScore();
    if (score == nullptr)
        return result;
    const CCurrentScoreScope current(doc.GetHeader());
    RefreshShownControllers(doc);
    ClearSelectionBeforeChange(doc);
    if (!CanRemoveSystem(doc))
        return result;
    {
        const CMidiSyncOff syncOff;
        const int scorePart = score->GetScorePartIndex(0);
        const double indent = score->GetFirstSystemIndent(0);
        {
            CScoreCore working(doc.GetHeader(), nullptr);
            if (doc.BeginScoreTransaction(working) != 0) {
                {
                    // A page with a scan keeps the systems below in place:
                    // the removed system's height goes to the space above.
                    const CCursorGuardSet guards(&working);
                    if (working.IsLastSystem(0) == 0 && working.HasPageImages(0) != 0)
                        PrepareRemoveSystem(working, 0);
                }
                working.DeleteSystem();
                ImagePageRecord record;
                record.m_nEnabled = 0;
                result.m_bChanged = doc.EndScoreTransaction(working, true, &record) != 0;
            }
        }
        if (result.m_bChanged) {
            RenumberMeasures(score->GetContext(), scorePart);
            if (indent > -1)
                score->SetFirstSystemIndent(indent);
            doc.UpdateAllViews(kHintRedrawAll, ViewHintRecord{});
        }
    }
    RebuildScoreMidi(score->GetContext(), 0);
    return result;
}

StructureResult FormatScore(CEMFDoc& doc)
{
    StructureResult result;
    CScore* score = doc.GetScore();
    if (score == nullptr)
        return result;
    const CCurrentScoreScope current(doc.GetHeader());
    RefreshShownControllers(doc);
    CScoreCore working(doc.GetHeader(), nullptr);
    if (doc.BeginScoreTransaction(working) != 0)
        result.m_bChanged = doc.EndScoreTransaction(working, true, nullptr) != 0;
    return result;
}
