/*
 * Finds the first stem record of cursor 0's stave whose box holds a page point, flips its
 * selection flag, and reports its box and how the click relates to the selection around it. The
 * flag is flipped before the whole-staff test, so the result describes the new state.
 */
#include "selection/stem_click.h"

#include "layout/row_kinds.h"
#include "layout/stave_records.h"
#include "selection/selection_walk.h"
#include "selection/shape_kinds.h"
#include "store/records/record_view.h"
#include "store/score_cursor.h"
#include "store/vov_object.h"
#include "vovdoc/edit_score.h"

int ClickStemMark(CEditScore& score, SPoint page, LRect* out)
{
    ScoreContext* context = score.GetContext();
    const ScoreCursor& row = context->m_aCursors[kShapeRow];
    if (row.m_nLevel < SL_STAVE)
        return -1;
    const SPoint origin = StaveOriginOf(row.m_pStave);
    const SPoint point = {page.x - origin.x, page.y - origin.y};
    std::uint8_t* stem = nullptr;
    ForEachStaveRecord(score, kShapeRow, [&](int, std::uint8_t* record) {
        const SRect& box = reinterpret_cast<const VovObject*>(record)->m_rcBox;
        // Boxes are in stave coordinates, hence the shifted point. Right and bottom edges are
        // outside: a box from 10 to 20 holds 19 but not 20.
        if (IsTag(record, "stem") && point.x >= box.left && point.x < box.right &&
            point.y >= box.top && point.y < box.bottom) {
            stem = record;
            return false;
        }
        return true;
    });
    if (stem == nullptr)
        return -1;
    RecordHeaderOf(stem).m_bFlags ^= kObjSelected;
    if (out != nullptr) {
        *out = BoxOf(*reinterpret_cast<const VovObject*>(stem));
        out->Offset(origin.x, origin.y);
    }
    const bool wholeStaff = HasMark(row.m_pPage->m_abKept[0], kHoldsSelection) &&
                            HasMark(row.m_pSystem->m_abKept[0], kHoldsSelection) &&
                            HasMark(row.m_pStave[0], kNodeSelected);
    // Unless page, system and stave all carry their marks, the clicked staff is remembered and the
    // stem's new state is not told.
    if (!wholeStaff) {
        score.RememberClickedStaff(GetSystemIndex(context, kShapeRow),
                                   GetStaveIndex(context, kShapeRow));
        return 1;
    }
    return (RecordHeaderOf(stem).m_bFlags & kObjSelected) != 0 ? 2 : 0;
}
