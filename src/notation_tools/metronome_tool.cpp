// The metronome-mark tool: a mark inserted, changed through the Tempo
// dialog, deleted, or put back into the row's order after Edit Shape moved
// it; every change of tempo is followed by the MIDI refresh and the notice
// about the tempo controller.

#include "editing/edit_mode.h"
#include "layout/symbol_placement.h"
#include "notation_tools/symbol_tools.h"
#include "notation_tools/tool_edit.h"
#include "notation_tools/tool_services.h"
#include "store/obj_cursor.h"
#include "store/records/record_view.h"
#include "store/score_tree.h"
#include "store/tagged_cursors.h"
#include "vovdoc/score_object.h"

using namespace tool_edit;

namespace
{

constexpr std::uint32_t kTempoMark = ObjTag("temk");
// The beat (note value and dots) and the tempo of one mark into another.
void copyBeatAndTempo(MetronomeRecord& to, const MetronomeRecord& from)
{
    to.m_bValue = from.m_bValue;
    to.m_bDots = from.m_bDots;
    to.m_wTempo = from.m_wTempo;
}

int insertMark(CScore& score, ITempoDialog& dialog, CTempoMarkCursor& own, const LRect& rect)
{
    const ScoreContext* context = score.GetContext();
    own.SetQuarterTempo(context->m_nTempo, context->m_nBeatUnit);
    if (!dialog.DoModal())
        return 0;
    const MetronomeRecord& chosen = MetronomeView(own.GetObject());
    CTempoMarkCursor mark(&score, 0, -1);
    const int offset =
        mark.Insert(rect, BeatWordOf(chosen), static_cast<std::int16_t>(chosen.m_wTempo));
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
    copyBeatAndTempo(MetronomeView(own.GetObject()), MetronomeView(found.GetObject()));
    if (!dialog.DoModal())
        return 0;
    copyBeatAndTempo(MetronomeView(found.GetObject()), MetronomeView(own.GetObject()));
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
        if (score.Interaction().Shape().m_nHeldObject >= 0)
            score.SortObjectIntoRow(0, score.Interaction().Shape().m_nHeldObject);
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
