// The arpeggio tool: an arpeggio put over the chords a gesture marked,
// fitted again or deleted under the click, or the one whose shape is edited
// paired again.

#include "editing/edit_mode.h"
#include "layout/stave_records.h"
#include "notation_tools/note_head_tools.h"
#include "notation_tools/tool_edit.h"
#include "store/tagged_cursors.h"
#include "vovdoc/score_object.h"

namespace
{

// The keep-the-style value of a relink.
constexpr int kKeepStyle = -1;
// Arpeggio styles (byte 20): a plain wavy line, one with a downward arrow.
constexpr int kPlainStyle = 0;
constexpr int kDownwardStyle = 1;

// Scope 3 when the arpeggio reaches the other stave (a partner in the high
// half), else 2.
int scopeOfLink(int result)
{
    return (static_cast<unsigned>(result) >> 16) != 0 ? 3 : 2;
}

} // namespace

int OnArpeggioTool(CScore& score, const LRect& rect)
{
    const std::uint32_t mode = tool_edit::ToolMode();
    if (mode != kModeInsert && mode != kModeChange && mode != kModeDeleteGroup &&
        mode != kModeEditShape)
        return 0;
    // Either half of a two-stave arpeggio may change: the system is kept.
    CUndoableEdit edit(score, tool_edit::kSystemEdit);
    CArpeggioCursor arpeggio(&score, 0, 0);
    int scope = 0;
    if (mode == kModeInsert) {
        // Over the chords the gesture marked; a downward gesture gives the
        // arrow pointing down, and while hidden symbols are edited the new
        // arpeggio is hidden.
        const bool downward = rect.bottom >= rect.top;
        const int result = arpeggio.CreateForSelection(downward ? kDownwardStyle : kPlainStyle,
                                                       tool_edit::EditingHiddenSymbols());
        scope = result == -1 ? 0 : scopeOfLink(result);
    } else if (mode == kModeChange) {
        const int result = arpeggio.LinkAt(rect.left, rect.top, kKeepStyle);
        scope = result == -1 ? 0 : scopeOfLink(result);
    } else if (mode == kModeEditShape) {
        // The arpeggio whose shape is being edited pairs with its other half
        // again.
        const int held = score.Interaction().Shape().m_nHeldObject;
        const std::uint8_t* record = StaveBytes(score, 0, held);
        if (record != nullptr && HasTag(record, "arpg")) {
            const int result = CArpeggioCursor(&score, 0, held).LinkArpeggio(kKeepStyle);
            scope = result == -1 ? 0 : scopeOfLink(result);
        }
    } else {
        const int result = arpeggio.DeleteAt(rect.left, rect.top);
        scope = result < 0 ? 0 : result == 1 ? 2 : 3;
    }
    if (scope == 0)
        edit.Revert();
    return scope;
}
