/*
 * Walks one score part or one page with the work cursor, page to system to stave to record, and
 * removes the selection marks on the way. The bits saying that something below is marked steer the
 * walk, so a page or system without them is not descended into. Each level adds what it covered to
 * one shared rectangle in page coordinates, and the record counts are summed upwards.
 */
#include "selection/selection_marks_clear.h"

#include "layout/rect_union.h"
#include "layout/row_kinds.h"
#include "selection/selection_walk.h"
#include "store/records/record_view.h"
#include "store/score_cursor.h"
#include "store/stave_block.h"
#include "store/vov_object.h"
#include "vovdoc/edit_score.h"

namespace
{

// Clears the stave's mark and its records' marks; each counted record's box
// joins the area.
int clearStave(std::uint8_t* block, LRect& area)
{
    SetMark(StaveNodeByte(block), kNodeSelected, false);
    const SPoint origin = StaveOriginOf(block);
    int count = 0;
    ForEachBlockRecord(block, [&](int, std::uint8_t* record) {
        // An unmarked record adds neither area nor count, so clearing a second time counts
        // nothing.
        if ((RecordHeaderOf(record).m_bFlags & kObjSelected) == 0)
            return true;
        // Cleared before the kind is tested: a continuation or "vrte" record loses its mark too,
        // though it is not counted.
        RecordHeaderOf(record).m_bFlags &= static_cast<std::uint8_t>(~kObjSelected);
        if (IsContinuation(record) || IsTag(record, "vrte"))
            return true;
        const SRect& box = reinterpret_cast<const VovObject*>(record)->m_rcBox;
        JoinRect(area, {box.left + origin.x, box.top + origin.y, box.right + origin.x,
                        box.bottom + origin.y});
        ++count;
        return true;
    });
    return count;
}

// Clears the marks of the work cursor's page; what they covered joins the
// area. The records counted.
int clearWorkPage(ScoreContext* context, ScoreCursor& work, LRect& area)
{
    int count = 0;
    if (!HasMark(work.m_pPage->m_abKept[0], kHoldsSelection))
        return 0;
    // The walk ends at the first index for which SelectSystem gives 0.
    for (int system = 0; SelectSystem(context, kSelectionWork, system) != 0; ++system) {
        std::uint8_t& mark = work.m_pSystem->m_abKept[0];
        if (HasMark(mark, kNodeSelected)) {
            JoinRect(area, SystemPageRect(*work.m_pSystem));
            SetMark(mark, kNodeSelected, false);
        }
        // Independent of the system's own mark: a system can be selected, hold marked records, or
        // both.
        if (HasMark(mark, kHoldsSelection))
            for (int stave = 0; SelectStave(context, kSelectionWork, stave) != 0; ++stave)
                count += clearStave(work.m_pStave, area);
        SetMark(work.m_pSystem->m_abKept[0], kHoldsSelection, false);
    }
    // Cleared only after the walk, since this bit is what lets the walk start.
    SetMark(work.m_pPage->m_abKept[0], kHoldsSelection, false);
    return count;
}

} // namespace

int CollectDirtyRect(CEditScore& score, int n, LRect* out)
{
    LRect area{};
    // Starts at 1 to keep a score part with nothing marked apart from the 0 of a missing one;
    // three counted records give 4.
    int result = 1;
    if (score.IsScorePartSelected(n))
        score.SelectWholeScorePart(n, false);
    const int part = score.GetScorePartIndex(n);
    ScoreContext* context = score.GetContext();
    ResetCursor(context, kSelectionWork);
    // Leaves before `out` and the marked count are written, so both keep their former values.
    if (part < 0 || SelectScorePart(context, kSelectionWork, part) == 0)
        return 0;
    ScoreCursor& work = context->m_aCursors[kSelectionWork];
    for (int page = 0; SelectPage(context, kSelectionWork, page) != 0; ++page)
        result += clearWorkPage(context, work, area);
    score.SetMarkedCount(0);
    if (out != nullptr)
        *out = area;
    return result;
}

int ClearPageMarks(CEditScore& score, int n, LRect* out)
{
    LRect area{};
    int count = 0;
    // Without a page the count stays 0 and `out` still receives the empty area.
    if (SelectRowPage(score, n))
        count = clearWorkPage(score.GetContext(), score.GetContext()->m_aCursors[kSelectionWork], area);
    if (out != nullptr)
        *out = area;
    return count;
}
