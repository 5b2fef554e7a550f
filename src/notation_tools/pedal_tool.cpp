// The pedal line tools: a line with release points (16534) and a plain one
// (16535), drawn as a rectangle over the notes.

#include "editing/edit_mode.h"
#include "editing/tool_table.h"
#include "layout/symbol_placement.h"
#include "store/pedal_group.h"
#include "store/vov_object.h"
#include "notation_tools/staff_symbol_tools.h"
#include "notation_tools/tool_edit.h"
#include "vovdoc/score_object.h"

using namespace tool_edit;

namespace
{

// Pedal styles: release points can be added to a line of style 16.
constexpr int kStyleWithReleases = 16;
constexpr int kStylePlain = 32;

// A release point added to the pedal line under the point.
int changePedal(CScore& score, const LRect& drag)
{
    return CPedalGroup(&score, 0).EditAt(drag.left, drag.top) >= 0 ? 2 : 0;
}

int editPedal(CScore& score, int style, const LRect& drag)
{
    switch (ToolMode()) {
    case kModeInsert: {
        if (CPedalGroup(&score, 0).FindAt(drag.left, drag.top, TagValue("pedd")) >= 0)
            return changePedal(score, drag);
        const int offset = CPedalGroup(&score, 0).Insert(drag, style);
        if (offset < 0)
            return 0;
        HideWhileEditingHidden(score, offset);
        return 2;
    }
    case kModeChange:
        return changePedal(score, drag);
    case kModeDeleteGroup:
        return CPedalGroup(&score, 0).DeleteAt(drag.left, drag.top) ? 2 : 0;
    case kModeEditShape: {
        const int held = score.m_ShapeState.m_nHeldObject;
        if (held < 0)
            return 0;
        return CPedalGroup::CPedalGroupAt(&score, 0, held).MoveTo(drag) >= 0 ? 3 : 0;
    }
    default:
        return 0;
    }
}

} // namespace

int OnPedalTool(CScore& score, int tool, const LRect& drag)
{
    const int style = tool == tool_id::kPedalWithReleases ? kStyleWithReleases : kStylePlain;
    const int result = InStaveEdit(score, [&] { return editPedal(score, style, drag); });
    if (result != 0)
        RefreshMidiFromCursor0(score);
    return result;
}
