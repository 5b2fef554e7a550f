// The rhythmic-group tools' ratio table and their edit.

#include "notation_tools/tuplet_tool.h"

#include "editing/edit_mode.h"
#include "editing/editor_state.h"
#include "editing/tool_table.h"
#include "editops/stem_group_records.h"
#include "layout/beam_lines.h"
#include "layout/symbol_placement.h"
#include "notation_tools/tool_edit.h"
#include "selection/shape_kinds.h"
#include "store/lrect.h"
#include "store/object_stream.h"
#include "store/records/record_view.h"
#include "store/records/span_records.h"
#include "vovdoc/score_object.h"

#include <algorithm>
#include <array>

namespace
{

// Both lookups take the first row that matches, one by tool id and one by ratio, so a new row
// needs an id and a ratio that no other row has.
struct TupletToolRow {
    int nTool;
    TupletToolRatio ratio;
};

constexpr std::array<TupletToolRow, 6> kTupletTools{{
    {16498, {2, 3}},
    {16499, {3, 2}},
    {16500, {4, 3}},
    {16501, {5, 4}},
    {16502, {6, 4}},
    {16561, {7, 2}},
}};

// Bit 7 of the "tupl" record's byte 29: the bracket stands below its notes.
constexpr std::uint8_t kTupletBelow = 0x80;

// Each edge keeps only its low 16 bits, so the coordinates must already lie within -32768..32767.
SRect shortRect(const LRect& rect)
{
    return {static_cast<std::int16_t>(rect.left), static_cast<std::int16_t>(rect.top),
            static_cast<std::int16_t>(rect.right), static_cast<std::int16_t>(rect.bottom)};
}

// The drag rectangle is used twice: normalized to find the stems, and as given for the bracket's
// side, since a normalized one would have lost the drag's direction.
int insertTuplet(CScore& score, const TupletToolRatio& ratio, const LRect& rect)
{
    ScoreContext* context = score.GetContext();
    // The stems inside the rectangle, whichever way it was dragged; the
    // direction only says where the bracket stands.
    const int tuplet =
        InsertTupletOverRect(context, shortRect(NormalizedRect(rect)), ratio.nCount, ratio.nNormal);
    if (tuplet < 0)
        return 0;
    // The record is addressed from its offset once the insert is done; the calls further down take
    // the offset, not this pointer.
    auto* record = reinterpret_cast<TupletRecord*>(GetObjectStream(context, 0) + tuplet);
    record->m_Header.m_nAnchorDx = 0;
    std::uint8_t& placement = record->m_bLevel;
    // Only bit 7 changes. A drag from top 300 to bottom 200 turns 0x01 into 0x81; one from 200 to
    // 300 turns 0x81 back into 0x01. Equal edges count as below.
    placement = rect.top >= rect.bottom ? static_cast<std::uint8_t>(placement | kTupletBelow)
                                        : static_cast<std::uint8_t>(placement & ~kTupletBelow);
    if (tool_edit::EditingHiddenSymbols())
        SetObjectHidden(score, 0, tuplet, 1);
    LayoutTuplet(score, tuplet, 0);
    RelayoutTuplets(score, 0);
    return 2;
}

// The rectangle is not normalized here: its left and top as given are the point looked up,
// whatever its size.
int deleteTuplet(CScore& score, const LRect& rect)
{
    if (DeleteTupletAt(score.GetContext(), {rect.left, rect.top}) < 0)
        return 0;
    RelayoutTuplets(score, 0);
    return 2;
}

// Whether a "tup~" of the row carries the group id.
bool rowHoldsTupletPart(ScoreContext* context, int id)
{
    // The walk uses the row's own current position, which is left at the part found or at the end;
    // keepHeldTuplet sets it again afterwards.
    for (std::uint8_t* record = FirstObject(context, 0); record != nullptr;
         record = NextObject(context, 0)) {
        if (GetObjectType(record) != OT_TUPL_PART)
            continue;
        if (TupletPartView(record).m_nId == id)
            return true;
    }
    return false;
}

// The box of the held record is rewritten only when no part in the row carries its id. While one
// does, the grab box is dropped and the tuplets are not laid out here.
int keepHeldTuplet(CScore& score)
{
    const ShapeState& state = score.Interaction().Shape();
    if (state.m_nHeldObject < 0)
        return 0;
    ScoreContext* context = score.GetContext();
    auto* held = reinterpret_cast<VovObject*>(GetObjectStream(context, 0) + state.m_nHeldObject);
    const std::int16_t id = reinterpret_cast<const TupletRecord*>(held)->m_nId;
    if (!rowHoldsTupletPart(context, id))
        held->m_rcBox = shortRect(HeldBox(state));
    // The search above moved the row's current object, so the held tuplet is made current again.
    GoToObject(context, 0, state.m_nHeldObject);
    return 2;
}

int editTuplet(CScore& score, const TupletToolRatio& ratio, const LRect& rect)
{
    switch (tool_edit::ToolMode()) {
    case kModeInsert:
        return insertTuplet(score, ratio, rect);
    case kModeDeleteGroup:
        return deleteTuplet(score, rect);
    case kModeEditShape:
        return keepHeldTuplet(score);
    default:
        return 0;
    }
}

} // namespace

TupletToolRatio LookupTupletTool(int tool)
{
    // These values are read at each call. If the divisions are 0, ApplyTupletRect takes the result
    // for no tool at all.
    if (tool == tool_id::kCustomRhythmicGroup) {
        const ToolParameters& values = TheEditorState().Parameters();
        return {values.nGroupDivisions, values.nGroupValue};
    }
    const auto* row = std::find_if(kTupletTools.begin(), kTupletTools.end(),
                                   [tool](const TupletToolRow& r) { return r.nTool == tool; });
    return row != kTupletTools.end() ? row->ratio : TupletToolRatio{0, 0};
}

// The reverse of the table lookup: 3 in the time of 2 gives 16499, while 5 in the time of 3 has no
// row and gives 0.
int TupletToolOfRatio(int count, int normal)
{
    const auto* row =
        std::find_if(kTupletTools.begin(), kTupletTools.end(), [&](const TupletToolRow& r) {
            return r.ratio.nCount == count && r.ratio.nNormal == normal;
        });
    return row != kTupletTools.end() ? row->nTool : 0;
}

int ApplyTupletRect(CScore& score, int tool, const LRect& rect)
{
    const TupletToolRatio ratio = LookupTupletTool(tool);
    // A count of 0 means there is no such tool, and the call ends before an edit is opened.
    if (ratio.nCount == 0)
        return 0;
    // The edit opens before the mode is known, so a mode that does nothing also ends in the revert
    // below.
    CUndoableEdit edit(score, tool_edit::kStaveEdit);
    const int result = editTuplet(score, ratio, rect);
    // A refused insert may have put parts in and taken them out again.
    if (result == 0)
        edit.Revert();
    return result;
}
