// The metronome-mark tool: a mark inserted, changed through the Tempo
// dialog, deleted, or put back into the row's order after Edit Shape moved
// it; every change of tempo is followed by the MIDI refresh and the notice
// about the tempo controller.

#include "editing/edit_mode.h"
#include "layout/symbol_placement.h"
#include "store/obj_cursor.h"
#include "store/score_tree.h"
#include "store/tagged_cursors.h"
#include "notation_tools/symbol_tools.h"
#include "notation_tools/tool_edit.h"
#include "notation_tools/tool_services.h"
#include "vovdoc/score_object.h"

#include <cstring>

using namespace tool_edit;

namespace
{

constexpr std::uint32_t kTempoMark = ObjTag("temk");
// The beat (note value and dots, one 16-bit word) and the tempo of a mark.
constexpr int kBeatByte = 16;
constexpr int kBeatBytes = 4;

int insertMark(CScore& score, ITempoDialog& dialog, CTempoMarkCursor& own, const LRect& rect)
{
    const ScoreContext* context = score.GetContext();
    own.SetQuarterTempo(context->m_nTempo, context->m_nBeatUnit);
    if (!dialog.DoModal())
        return 0;
    const std::uint8_t* chosen = own.GetObject();
    std::uint16_t beat;
    std::int16_t tempo;
    std::memcpy(&beat, chosen + kBeatByte, 2);
    std::memcpy(&tempo, chosen + kBeatByte + 2, 2);
    CTempoMarkCursor mark(&score, 0, -1);
    const int offset = mark.Insert(rect, beat, tempo);
    if (offset < 0)
        return 0;
    if (EditingHiddenSymbols())
        SetObjectHidden(score, 0, offset, 1);
    if (PlaceMetronomeMark(score, 0, offset, rect.left, false) <= 0) {
        // The edit is rolled back, which keeps no record of a mark left in.
        CObjCursor(&score, 0, offset).Discard();
        return 0;
    }
    return 1;
}

int changeMark(CScore& score, ITempoDialog& dialog, CTempoMarkCursor& own, const LRect& rect)
{
    CObjCursor found(&score, 0, -1);
    const SPoint at = found.PageToStave(rect.left, rect.top);
    const int offset = found.FindAt(at.x, at.y, kTempoMark);
    if (offset < 0)
        return 0;
    std::memcpy(own.GetObject() + kBeatByte, found.GetObject() + kBeatByte, kBeatBytes);
    if (!dialog.DoModal())
        return 0;
    std::memcpy(found.GetObject() + kBeatByte, own.GetObject() + kBeatByte, kBeatBytes);
    score.GoToObject(0, offset);
    return 1;
}

int editTempoMark(CScore& score, ITempoDialog& dialog, std::uint32_t mode, const LRect& rect)
{
    CTempoMarkCursor* own = dialog.Record();
    if (own == nullptr || own->GetObject() == nullptr)
        return 0;
    switch (mode) {
    case kModeInsert:
        return insertMark(score, dialog, *own, rect);
    case kModeChange:
        return changeMark(score, dialog, *own, rect);
    case kModeDeleteGroup:
        return CObjCursor(&score, 0, -1).DeleteAt(rect.left, rect.top, kTempoMark) != 0 ? 2 : 0;
    case kModeEditShape:
        if (score.m_ShapeState.m_nHeldObject >= 0)
            score.SortObjectIntoRow(0, score.m_ShapeState.m_nHeldObject);
        return 2;
    default:
        return 0;
    }
}

} // namespace

int EditMetronomeMark(CScore& score, IToolServices& services, std::uint32_t mode, const LRect& rect)
{
    CUndoableEdit edit(score, kStaveEdit);
    const std::unique_ptr<ITempoDialog> dialog = services.CreateTempoDialog();
    const int result = dialog != nullptr ? editTempoMark(score, *dialog, mode, rect) : 0;
    if (result == 0) {
        edit.Cancel();
        return 0;
    }
    RefreshMidiFromCursor0(score);
    services.ShowTempoControllerNotice();
    return result;
}

int ToolMetronomeMark(CScore& score, IToolServices& services, const LRect& rect)
{
    return EditMetronomeMark(score, services, ToolMode(), rect);
}
