// The line-symbol tool: ottava lines, ritenuto, accelerando, decel. and the
// text crescendo and decrescendo, inserted over the row's marked chords,
// deleted, or moved where Edit Shape dragged them.

#include "editing/edit_mode.h"
#include "layout/symbol_placement.h"
#include "store/line_symbol_group.h"
#include "store/obj_cursor.h"
#include "notation_tools/symbol_tools.h"
#include "notation_tools/tool_edit.h"
#include "notation_tools/tool_services.h"
#include "vovdoc/kind_tables.h"
#include "vovdoc/score_object.h"

using namespace tool_edit;

namespace
{

int insertLine(CScore& score, const KindRow& row, const LRect& rect)
{
    const std::uint32_t tag = TagOfRow(row);
    CLineSymbolGroup group(&score, 0);
    // Another symbol of the kind under the point is left as it is.
    if (CLineSymbolGroup(&score, 0).FindAt(rect.left, rect.top, tag) >= 0)
        return 0;
    const int offset = group.Insert(tag, row.m_nSubtype, -1, nullptr);
    if (offset < 0)
        return 0;
    if (EditingHiddenSymbols())
        SetObjectHidden(score, 0, offset, 1);
    if (PlaceLineSymbol(score, offset, rect) < 0) {
        // The edit is rolled back, which keeps no record of a line left in.
        group.Clear();
        return 0;
    }
    return 2;
}

int editLine(CScore& score, const KindRow& row, const LRect& rect)
{
    const std::uint32_t tag = TagOfRow(row);
    switch (ToolMode()) {
    case kModeInsert:
    case kModeChange:
        return insertLine(score, row, rect);
    case kModeDeleteGroup:
        return CLineSymbolGroup(&score, 0).DeleteAt(tag, rect.left, rect.top) ? 2 : 0;
    case kModeEditShape: {
        const int held = score.Interaction().Shape().m_nHeldObject;
        CLineSymbolGroup group(&score, 0);
        if (held < 0 || group.SetStartPos(held) < 0)
            return 0;
        return group.ChangeKind(tag, rect) == 2 ? 3 : 0;
    }
    default:
        return 0;
    }
}

} // namespace

int ToolLineSymbol(CScore& score, IToolServices& services, int tool, const LRect& rect)
{
    const int index = LineSymbolTable.FindByCode(tool);
    if (index < 0)
        return 0;
    const KindRow& row = LineSymbolTable.GetRow(index);
    CUndoableEdit edit(score, kStaveEdit);
    const int result = editLine(score, row, rect);
    if (result != 0)
        RefreshMidiFromCursor0(score);
    const std::uint32_t tag = TagOfRow(row);
    if (tag == ObjTag("ritt") || tag == ObjTag("acct"))
        services.ShowTempoControllerNotice();
    else if (tag == ObjTag("cres"))
        services.RefreshVelocityCurves();
    if (result == 0)
        edit.Revert();
    return result;
}
