// The mark tool: bowings, the breath mark, pedal marks and rehearsal marks,
// each a record with its subtype in byte 16.

#include "editing/edit_mode.h"
#include "layout/symbol_placement.h"
#include "store/obj_cursor.h"
#include "store/tagged_cursors.h"
#include "notation_tools/symbol_tools.h"
#include "notation_tools/tool_edit.h"
#include "vovdoc/kind_tables.h"
#include "vovdoc/score_object.h"

using namespace tool_edit;

namespace
{

constexpr int kSubtypeByte = 16;

// Runs inside the edit that ToolMark has opened. A result of 0 means nothing is to be kept and
// makes ToolMark cancel that edit; the others are 1 for a mark inserted or changed, 2 for one
// deleted and 3 for one sorted back into its row.
int editMark(CScore& score, const KindRow& row, const LRect& rect)
{
    const std::uint32_t tag = TagOfRow(row);
    switch (ToolMode()) {
    case kModeInsert: {
        CSimpleSymCursor mark(tag, &score, 0, -1);
        const int offset = mark.Insert(rect, row.m_nSubtype);
        if (offset < 0)
            return 0;
        if (EditingHiddenSymbols())
            SetObjectHidden(score, 0, offset, 1);
        if (PlaceMarkSymbol(score, tag, offset) < 0) {
            // The edit is rolled back, which keeps no record of a mark left in.
            CObjCursor(&score, 0, offset).Discard();
            return 0;
        }
        return 1;
    }
    case kModeChange: {
        CObjCursor found(&score, 0, -1);
        // The click arrives in page units, while the search works in the stave's own, so it is
        // converted first.
        const SPoint at = found.PageToStave(rect.left, rect.top);
        const int offset = found.FindAt(at.x, at.y, tag);
        if (offset < 0)
            return 0;
        // The subtype is overwritten inside the existing record, so the mark is placed again below
        // for its new sign.
        found.GetObject()[kSubtypeByte] = static_cast<std::uint8_t>(row.m_nSubtype);
        score.GoToObject(0, offset);
        PlaceMarkSymbol(score, tag, offset);
        return 1;
    }
    case kModeDeleteGroup:
        return CObjCursor(&score, 0, -1).DeleteAt(rect.left, rect.top, tag) != 0 ? 2 : 0;
    case kModeEditShape:
        // A negative offset means no shape is held, so there is nothing to sort.
        if (score.m_ShapeState.m_nHeldObject < 0)
            return 0;
        score.SortObjectIntoRow(0, score.m_ShapeState.m_nHeldObject);
        return 3;
    default:
        return 0;
    }
}

} // namespace

int ToolMark(CScore& score, int tool, const LRect& rect)
{
    const int index = MarkTable.FindByCode(tool);
    // A tool code outside the table leaves before an edit is opened, so there is none to cancel.
    if (index < 0)
        return 0;
    CUndoableEdit edit(score, kStaveEdit);
    const int result = editMark(score, MarkTable.GetRow(index), rect);
    if (result == 0) {
        edit.Cancel();
        return 0;
    }
    RefreshMidiFromCursor0(score);
    return result;
}
