// The stem-mark tool table and the tool's edit.

#include "notation_tools/stem_mark_tool.h"

#include "editing/edit_mode.h"
#include "editops/stem_marks.h"
#include "store/object_stream.h"
#include "notation_tools/tool_edit.h"
#include "vovdoc/score_object.h"

#include <algorithm>
#include <array>

namespace
{

struct StemMarkToolRow {
    int nTool;
    StemMarkTool mark;
};

// The value matters for tremolo, where it runs from 1 to 4, and for dots, 1 or 2; the other marks
// carry 0. Tool 16445 thus gives tremolo 3. Keep the array size equal to the number of rows, as a
// spare row would be filled with tool 0.
constexpr std::array<StemMarkToolRow, 16> kStemMarkTools{{
    {16434, {SMK_STACCATO, 0}},
    {16435, {SMK_TENUTO, 0}},
    {16437, {SMK_ACCENT, 0}},
    {16438, {SMK_SOFT_ACCENT, 0}},
    {16441, {SMK_MORDENT, 0}},
    {16442, {SMK_INVERTED_MORDENT, 0}},
    {16443, {SMK_TREMOLO, 1}},
    {16444, {SMK_TREMOLO, 2}},
    {16445, {SMK_TREMOLO, 3}},
    {16446, {SMK_TREMOLO, 4}},
    {16432, {SMK_DOTS, 1}},
    {16433, {SMK_DOTS, 2}},
    {16439, {SMK_FERMATA, 0}},
    {16548, {SMK_TURN, 0}},
    {16549, {SMK_DOWN_BOW, 0}},
    {16550, {SMK_UP_BOW, 0}},
}};

// The mark operation of the editor's mode; null for a mode that sets none.
using StemMarkOp = int (*)(ScoreContext*, SPoint, int, int);
StemMarkOp operationOfMode(std::uint32_t mode)
{
    switch (mode) {
    case kModeInsert:
        return AddStemMark;
    case kModeChange:
        return ReplaceStemMark;
    case kModeDeleteGroup:
        return RemoveStemMark;
    default:
        return nullptr;
    }
}

} // namespace

StemMarkTool LookupStemMarkTool(int tool)
{
    const auto* row = std::find_if(kStemMarkTools.begin(), kStemMarkTools.end(),
                                   [tool](const StemMarkToolRow& r) { return r.nTool == tool; });
    // Kind 0 stands for no mark, so a kind used in the table must not be 0.
    return row != kStemMarkTools.end() ? row->mark : StemMarkTool{0, 0};
}

int ToolStemMark(CScore& score, int tool, const LRect& rect)
{
    const StemMarkTool mark = LookupStemMarkTool(tool);
    const StemMarkOp operation = operationOfMode(tool_edit::ToolMode());
    // Both refusals come before the edit is opened, so an unsuitable tool or mode leaves nothing
    // to cancel.
    if (mark.nKind == 0 || operation == nullptr)
        return 0;
    CUndoableEdit edit(score, tool_edit::kStaveEdit);
    ScoreContext* context = score.GetContext();
    const SPoint page{rect.left, rect.top};
    // Any answer but 1 counts as nothing changed and the edit is cancelled.
    if (operation(context, page, mark.nKind, mark.nValue) != 1) {
        edit.Cancel();
        return 0;
    }
    // The chord is taken from the cursor, which the operation has to leave on the chord it marked.
    score.LayoutNoteColumn(GetCurrentChord(context, 0), 1, 0, 0);
    score.SetControllerPosition(0);
    return 2;
}
