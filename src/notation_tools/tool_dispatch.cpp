// The routing of a tool click by the edit mode, and what follows every
// tool: the stave's beams and MIDI refreshed, the journal's record gate
// raised, and the area to redraw.

#include "notation_tools/tool_dispatch.h"

#include "editing/edit_mode.h"
#include "editing/tool_table.h"
#include "layout/ending_tool.h"
#include "store/midi_link.h"
#include "store/obj_cursor.h"
#include "store/score_access.h"
#include "store/score_header.h"
#include "store/undo_journal.h"
#include "notation_tools/beam_repair.h"
#include "notation_tools/guitar_chord_tool.h"
#include "notation_tools/note_head_tools.h"
#include "notation_tools/note_tool.h"
#include "notation_tools/properties_mode.h"
#include "notation_tools/redraw_scope.h"
#include "notation_tools/staff_symbol_tools.h"
#include "notation_tools/stem_mark_tool.h"
#include "notation_tools/symbol_tools.h"
#include "notation_tools/text_tool.h"
#include "notation_tools/tie_tool.h"
#include "notation_tools/tool_pickup.h"
#include "notation_tools/tool_edit.h"
#include "notation_tools/tuplet_tool.h"
#include "vovdoc/kind_tables.h"
#include "vovdoc/score_object.h"

#include <algorithm>

namespace
{

// Carries a palette click from tool number to finished edit. ApplyToolAt is the outer step: it
// calls DispatchTool, which picks a handler through ChooseToolHandler and passes back that
// handler's redraw scope. ApplyToolAt then runs the beam and MIDI work on cursor 0's stave and has
// redrawArea turn the scope into a page rectangle. Cursor 0 must already stand on the clicked
// stave, since the follow-up work and the redraw area are both taken from it.
struct ToolSpan {
    int nFirst;
    int nLast;
};

// Both ends count as inside, so a span such as {16553, 16553} matches exactly one tool.
bool inSpans(int tool, std::initializer_list<ToolSpan> spans)
{
    return std::any_of(spans.begin(), spans.end(), [tool](const ToolSpan& span) {
        return tool >= span.nFirst && tool <= span.nLast;
    });
}

// The area a scope asks to redraw, in page units; false for a value that is
// no scope.
bool redrawArea(CScore& score, RedrawScope scope, LRect& rect)
{
    SRect area{};
    int grow = 0;
    // Measured before the switch because the margins scale with it: a stave from 100 to 140 gives
    // 40, so a Stave or System area grows by 80 on each side and a record's box by 10.
    const int staffHeight = [&] {
        SRect stave{};
        score.GetStaveRect(0, stave);
        return stave.bottom - stave.top;
    }();
    switch (scope) {
    case RedrawScope::Record: {
        const int offset = score.GetObjectOffset(0);
        // A negative offset leaves no record to measure, so the case falls through and the whole
        // stave is redrawn instead.
        if (offset >= 0) {
            CObjCursor record(&score, 0, offset);
            LRect box;
            record.GetBounds(box);
            // The record's bounds count from its stave, so the stave's origin is added to bring
            // them into page units.
            const SPoint origin = score.GetStaveOrigin(0);
            box.Offset(origin.x, origin.y);
            // The floor of 1 keeps a margin even when the stave is less than four units high.
            const int space = std::max(staffHeight / 4, 1);
            rect = {box.left - space, box.top - space, box.right + space, box.bottom + space};
            return true;
        }
        [[fallthrough]];
    }
    case RedrawScope::Stave:
        score.GetStaveRect(0, area);
        grow = 2 * staffHeight;
        break;
    case RedrawScope::System:
        score.GetSystemRect(0, area);
        grow = 2 * staffHeight;
        break;
    // Success with an empty rectangle stands for the whole view, so callers must not read it as
    // nothing to draw.
    case RedrawScope::View:
        rect = {};
        return true;
    // The scope is cast from a handler's plain int, so a number outside the enum can arrive here;
    // rect then keeps its old value.
    default:
        return false;
    }
    rect = {area.left - grow, area.top - grow, area.right + grow, area.bottom + grow};
    return true;
}

} // namespace

platform::CServiceSlot<IToolHandlers*>& ToolHandlersSlot()
{
    // Declared before the slot, which takes its address; both are built on the first call and last
    // for the rest of the run.
    static IToolHandlers none;
    static platform::CServiceSlot<IToolHandlers*> slot(&none);
    return slot;
}

// The pointer is raw, so the caller keeps the object alive while it is installed. Passing the
// returned pointer back in restores the earlier handlers.
IToolHandlers* SetToolHandlers(IToolHandlers* handlers)
{
    return ToolHandlersSlot().Set(handlers);
}

IToolHandlers& ToolHandlers()
{
    return *ToolHandlersSlot().Get();
}

// The order of the tests is part of the behaviour. The mode bits come first, so with Delete Any
// set, tool 16447 deletes instead of placing a clef.
ToolHandler ChooseToolHandler(std::uint32_t modeWord, int tool)
{
    if ((modeWord & kModeDeleteAny) != 0)
        return ToolHandler::DeleteAny;
    if ((modeWord & kModeProperties) != 0)
        return ToolHandler::Properties;
    // In Edit Shape any tool number lands here unless an earlier mode took it; the cluster tool
    // comes here without that mode.
    if ((modeWord & kModeEditShapeKeys) != 0 || tool == tool_id::kCluster)
        return ToolHandler::NoteHead;
    if (inSpans(tool, {{16447, 16455}, {16553, 16553}}))
        return ToolHandler::Clef;
    if (inSpans(tool, {{16456, 16461}}))
        return ToolHandler::Barline;
    if (inSpans(tool, {{16468, 16469}}))
        return ToolHandler::Ending;
    if (RepeatSignTable.FindByCode(tool) >= 0)
        return ToolHandler::RepeatSign;
    if (inSpans(tool, {{16400, 16408}, {16422, 16431}}))
        return ToolHandler::Note;
    if (inSpans(tool, {{16474, 16481}, {16497, 16497}}))
        return ToolHandler::TimeSignature;
    if (inSpans(tool, {{16482, 16496}}))
        return ToolHandler::KeySignature;
    // The gaps at 16436 and 16440 are deliberate: those numbers belong to Slur and Trill, tested
    // further down, and a wider span would swallow them.
    if (inSpans(tool, {{16432, 16435}, {16437, 16439}, {16441, 16446}, {16548, 16550}}))
        return ToolHandler::StemMark;
    if (inSpans(tool, {{16416, 16420}}))
        return ToolHandler::Accidental;
    if (inSpans(tool, {{16414, 16415}}))
        return ToolHandler::Tie;
    if (inSpans(tool, {{16518, 16525}}))
        return ToolHandler::TempoWord;
    if (inSpans(tool, {{16498, 16503}, {16561, 16561}}))
        return ToolHandler::Tuplet;
    if (inSpans(tool, {{16504, 16505}}))
        return ToolHandler::Hairpin;
    if (tool == 16436)
        return ToolHandler::Slur;
    if (tool == 16556)
        return ToolHandler::Arpeggio;
    if (tool == 16557)
        return ToolHandler::Glissando;
    if (tool == 16440)
        return ToolHandler::Trill;
    if (tool == 16529)
        return ToolHandler::Text;
    if (tool == tool_id::kLyric)
        return ToolHandler::Lyric;
    if (tool == 16531)
        return ToolHandler::GuitarChord;
    if (inSpans(tool, {{16534, 16535}}))
        return ToolHandler::Pedal;
    // From here three table lookups follow the number tests, so a tool claimed above never reaches
    // them, even if a table lists it.
    if (MarkTable.FindByCode(tool) >= 0)
        return ToolHandler::Mark;
    if (LineSymbolTable.FindByCode(tool) >= 0)
        return ToolHandler::LineSymbol;
    if (DynamicsTable.FindByCode(tool) >= 0)
        return ToolHandler::Dynamics;
    if (tool == 16528)
        return ToolHandler::MetronomeMark;
    // Zero means no tool is selected, which has a handler of its own, unlike an unknown number,
    // which ends as None.
    if (tool == 0)
        return ToolHandler::NoTool;
    return ToolHandler::None;
}

int DispatchTool(CScore& score, int tool, const LRect& rect, const ToolViewExtras& extras)
{
    score.MakeCurrent();
    // Done before the handler edits the score; without a link the tool still runs.
    if (IMidiLink* link = GetMidiLink())
        link->EnsureFresh(score.GetHeader(), score.GetContext());
    IToolHandlers& other = ToolHandlers();
    // The press point, as left and top are not put in order; tools that need the whole drag get
    // rect itself.
    const int x = rect.left;
    const int y = rect.top;
    switch (ChooseToolHandler(EditModeWord(), tool)) {
    case ToolHandler::DeleteAny:
        return DeleteAnyAt(score, x, y);
    case ToolHandler::Properties:
        return ShowObjectProperties(score, rect, extras);
    case ToolHandler::NoteHead:
        return OnNoteHeadTool(score, rect, extras);
    case ToolHandler::Clef:
        return OnClefTool(score, tool, x, y, extras);
    case ToolHandler::Barline:
        return OnBarlineTool(score, tool, x, y, extras);
    case ToolHandler::Ending:
        // A missing helper gives 0, the same answer as a handler that changed nothing; Text,
        // LineSymbol and MetronomeMark do likewise.
        return extras.pRepeats != nullptr ? ToolEnding(score, tool, {x, y}, *extras.pRepeats) : 0;
    case ToolHandler::RepeatSign:
        return OnRepeatSignTool(score, tool, {x, y});
    case ToolHandler::Note:
        return OnNoteTool(score, tool, rect, extras);
    case ToolHandler::TimeSignature:
        return OnTimeSignatureTool(score, tool, x, y, extras);
    case ToolHandler::KeySignature:
        return OnKeySignatureTool(score, tool, x, y);
    case ToolHandler::StemMark:
        return ToolStemMark(score, tool, rect);
    case ToolHandler::Accidental:
        return OnAccidentalTool(score, tool, rect);
    case ToolHandler::Tie:
        return ToolTie(score, tool, rect, extras.bRightButton);
    case ToolHandler::TempoWord:
        return OnTempoWordTool(score, tool, {x, y}, extras);
    case ToolHandler::Tuplet:
        return ApplyTupletRect(score, tool, rect);
    case ToolHandler::Hairpin:
        return OnHairpinTool(score, tool, rect, extras.bMarkKey);
    case ToolHandler::Slur:
        return OnSlurTool(score, rect, extras.bMarkKey);
    case ToolHandler::Arpeggio:
        return OnArpeggioTool(score, rect);
    case ToolHandler::Glissando:
        return OnGlissandoTool(score, rect);
    case ToolHandler::Trill:
        return OnTrillTool(score, rect, extras.bMarkKey);
    case ToolHandler::Text:
        return extras.pTextTool != nullptr ? extras.pTextTool->ToolText(rect, extras.pRatio) : 0;
    case ToolHandler::Lyric:
        return other.OnLyricTool(score, tool, rect);
    case ToolHandler::GuitarChord:
        return OnGuitarChordTool(score, {x, y}, extras.pChordDialogs);
    case ToolHandler::Pedal:
        return OnPedalTool(score, tool, rect);
    case ToolHandler::Mark:
        return ToolMark(score, tool, rect);
    case ToolHandler::LineSymbol:
        return extras.pServices != nullptr ? ToolLineSymbol(score, *extras.pServices, tool, rect)
                                           : 0;
    case ToolHandler::Dynamics:
        return OnDynamicsTool(score, tool, {x, y});
    case ToolHandler::MetronomeMark:
        return extras.pServices != nullptr ? ToolMetronomeMark(score, *extras.pServices, rect) : 0;
    case ToolHandler::NoTool:
        return OnClickWithoutTool(score, {x, y}, extras.bButtonDown);
    case ToolHandler::None:
        break;
    }
    // Below every scope value, so ApplyToolAt treats an unlisted tool like a result of 0.
    return -1;
}

int ApplyToolAt(CScore& score, int tool, LRect& rect, const ToolViewExtras& extras)
{
    const int result = [&] {
        // The pause ends with this lambda, before the explicit MIDI refresh below, which must not
        // be held off.
        const CMidiSyncPause paused;
        return DispatchTool(score, tool, rect, extras);
    }();

    // This and the two calls after it run whatever the result, even for 0 or -1.
    RunStaffBeamPasses(score, extras.bBeamsCrossBarlines);
    tool_edit::RefreshMidiFromCursor0(score);
    RepairBeams(score);
    // The mode word is read again here, after the handler has run, so a mode changed meanwhile is
    // the one that counts.
    if ((EditModeWord() & kModeDeleteAny) == 0)
        SetUndoGate(score.GetHeader(), 1);
    if (result <= static_cast<int>(RedrawScope::Nothing))
        return 0;
    // On a result of 0 rect still holds the clicked box; only a return of 1 makes it a redraw
    // area.
    return redrawArea(score, static_cast<RedrawScope>(result), rect) ? 1 : 0;
}
