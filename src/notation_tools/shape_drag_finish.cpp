// The end of a symbol drag in Edit Shape: the held record's own tool runs
// again with the record's new box, so that the sign is sorted into its row
// and everything that hangs on its place follows.

#include "editing/edit_mode.h"
#include "editing/editor_state.h"
#include "store/obj_cursor.h"
#include "notation_tools/span_drag_finish.h"
#include "notation_tools/tool_dispatch.h"
#include "vovdoc/kind_tables.h"
#include "vovdoc/score_object.h"

#include <algorithm>

namespace
{

constexpr int kBarlineKind = 16456;
constexpr int kPedalKind = 16534;
// The kinds whose own tool runs again under Edit Shape alone.
constexpr int kRerunKinds[] = {16440, 16447, 16462, 16474, 16482, 16498, 16504,
                               16508, 16518, 16528, 16529, 16531, kPedalKind};

// The held record's box in page units.
LRect heldBox(CScore& score, int offset)
{
    CObjCursor held(&score, 0, offset);
    LRect box;
    held.GetBounds(box);
    const SPoint origin = score.GetStaveOrigin(0);
    box.Offset(origin.x, origin.y);
    return box;
}

} // namespace

int FinishShapeDrag(CScore& score, int flag, LRect& rect, const ToolViewExtras& extras)
{
    ShapeState& shape = score.Interaction().Shape();
    const int held = shape.m_nHeldObject;
    if (held < 0)
        return 0;
    const int ownTool = shape.m_nKind;
    const bool countsAsPedal =
        LineSymbolTable.FindByCode(ownTool) >= 0 || MarkTable.FindByCode(ownTool) >= 0;
    const int kind = countsAsPedal ? kPedalKind : ownTool;

    bool known = true;
    if (kind == kBarlineKind) {
        const LRect box = heldBox(score, held);
        SRect stave{};
        score.GetStaveRect(0, stave);
        rect = {box.left, stave.top, box.left, stave.top};
        ApplyToolAt(score, kBarlineKind, rect, extras);
    } else if (std::find(std::begin(kRerunKinds), std::end(kRerunKinds), kind) !=
               std::end(kRerunKinds)) {
        CEditorState& state = TheEditorState();
        const std::uint32_t saved = state.ModeWord();
        state.SetModeBits(kModeMask, kModeEditShape);
        rect = heldBox(score, held);
        ApplyToolAt(score, ownTool, rect, extras);
        state.SetModeBits(kModeMask, saved & kModeMask);
    } else if (kind == kChordShape || kind == kBeamShape || kind == kTupletShape ||
               kind == kTieShape || kind == kSlurShape || kind == kArpeggioShape) {
        FinishSpanDrag(score, kind, rect, extras);
    } else {
        known = false;
    }
    // The hold goes first: while an object is held no edit is closed, and
    // the commit would be passed over, leaving the drag out of the journal.
    if (known)
        shape.m_nHeldObject = -1;
    if (flag == 0)
        score.Interaction().ShapeEdit().Close(true);
    return 1;
}
