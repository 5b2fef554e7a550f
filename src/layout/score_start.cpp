/*
 * Puts the first signs into a score by walking cursor 0 over it and calling an insert operation at
 * each stop. The walks count up until a select call answers 0, which ends that level, and unselect
 * the inner level before the outer one advances. CCursorKeep guards cursor 0 in each function. The
 * result is 1 even when nothing could be selected.
 */
#include "layout/symbol_placement.h"

#include "editops/time_signatures.h"
#include "layout/layout_seams.h"
#include "layout/stave_records.h"
#include "store/score_cursor.h"
#include "store/score_host.h"

int InsertInitialTimeSignature(IScoreHost& score)
{
    CCursorKeep keep(score, 0);
    ScoreContext* context = score.GetContext();
    UnselectPage(context, 0);
    if (SelectPage(context, 0, 0) == 0 || SelectSystem(context, 0, 0) == 0 ||
        SelectStave(context, 0, 0) == 0)
        return 1;
    const CStaffMetrics metrics = StaveMetrics(score, 0);
    // Four staff spaces right of the staff's origin: origin 50 and space 8 give x 82.
    const SPoint at{metrics.m_nOrgX + 4 * metrics.m_nSpace, metrics.m_nOrgY};
    // Numerator 0 over 4: the common-time symbol.
    InsertTimeSignatureAt(score.GetContext(), at, 0, 4, 0);
    return 1;
}

int InsertTemplateClefs(IScoreHost& score, int number)
{
    CCursorKeep keep(score, 0);
    ScoreContext* context = score.GetContext();
    UnselectPage(context, 0);
    for (int page = 0; SelectPage(context, 0, page) != 0; ++page) {
        for (int system = 0; SelectSystem(context, 0, system) != 0; ++system) {
            GetLayoutSeams().InsertDefaultClefs(score, number);
            UnselectStave(context, 0);
        }
        UnselectSystem(context, 0);
    }
    return 1;
}

int InsertAllEdgeBarlines(IScoreHost& score)
{
    CCursorKeep keep(score, 0);
    ScoreContext* context = score.GetContext();
    ResetCursor(context, 0);
    for (int part = 0; SelectScorePart(context, 0, part) != 0; ++part) {
        for (int page = 0; SelectPage(context, 0, page) != 0; ++page) {
            for (int system = 0; SelectSystem(context, 0, system) != 0; ++system) {
                // Only the first stave is selected, as InsertEdgeBarlines is called once per
                // system, not once per stave.
                if (SelectStave(context, 0, 0) != 0)
                    GetLayoutSeams().InsertEdgeBarlines(score);
                UnselectStave(context, 0);
            }
            UnselectSystem(context, 0);
        }
        UnselectPage(context, 0);
    }
    return 1;
}
