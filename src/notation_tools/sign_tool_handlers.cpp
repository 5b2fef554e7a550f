// The clef, key-signature, time-signature and barline tools: each opens a
// journal entry of the system (a sign left of the row's last one of its kind
// changes nothing past the system) or of the whole score, and runs the
// editing operation of the mode on every stave the sign belongs in.

#include "editing/edit_mode.h"
#include "editops/clef_edits.h"
#include "editops/key_signatures.h"
#include "editops/signature_unify.h"
#include "editops/system_barlines.h"
#include "editops/time_signatures.h"
#include "layout/symbol_placement.h"
#include "selection/glissando_scope.h"
#include "store/midi_channels.h"
#include "store/midi_link.h"
#include "store/obj_cursor.h"
#include "store/part_midi_reads.h"
#include "store/score_access.h"
#include "store/stave_scans.h"
#include "store/vov_object.h"
#include "notation_tools/sign_tool_support.h"
#include "notation_tools/symbol_tools.h"
#include "notation_tools/tool_dispatch.h"
#include "notation_tools/tool_edit.h"
#include "vovdoc/emf_doc.h"
#include "vovdoc/score_object.h"

namespace
{

// All voices of a part.
constexpr int kAllVoices = 255;
// General MIDI's drum channel (10 to the user).
constexpr int kDrumChannel = 9;

// The insert operations answer with an offset; a negative one or a record of another type is taken
// as a failed insert.
bool isRecordOfType(CScore& score, int offset, int type)
{
    return offset >= 0 && GetObjectType(CObjCursor(&score, 0, offset).GetObject()) == type;
}

// Runs the clef operation of the mode and answers with a redraw scope: 2 the stave, 3 the system,
// 4 the view. A 0 makes OnClefTool revert its edit.
int editClef(CScore& score, std::uint32_t mode, const ClefToolValues& clef, SPoint page)
{
    ScoreContext* context = score.GetContext();
    switch (mode) {
    case kModeInsert: {
        const int offset = InsertClefAt(context, page, clef.nCode);
        if (!isRecordOfType(score, offset, OT_CLEF))
            return 0;
        if (tool_edit::EditingHiddenSymbols())
            SetObjectHidden(score, 0, offset, 1);
        // A new clef is placed at the clicked x, converted from page to stave units; a changed
        // clef below is placed at the x it already has.
        PlaceObjectGlyph(score, offset, CObjCursor(&score, 0, offset).PageToStave(page.x, page.y).x, 0);
        return 3;
    }
    case kModeChange: {
        const int offset = SetClefAt(context, page, clef.nCode);
        if (offset < 0)
            return 0;
        PlaceObjectGlyph(score, offset, GetObjectX(CObjCursor(&score, 0, offset).GetObject()), 0);
        return 3;
    }
    case kModeDeleteGroup:
        return DeleteClefAt(context, page) >= 0 ? 2 : 0;
    case kModeEditShape:
        return sign_tools::SortHeldIntoRow(score) ? 4 : 0;
    default:
        return 0;
    }
}

// A percussion clef came or went: the part's voices move to the drum channel
// or off it to the next free pair.
int moveDrumPart(CScore& score, int drum)
{
    ScoreContext* context = score.GetContext();
    tool_edit::RefreshMidiFromCursor0(score);
    UnifyClefs(context, 0);
    const int part = sign_tools::PartOfCursor0(score);
    int port = 0;
    int channel = 0;
    GetVoiceMidiChannel(context, 0, part, kAllVoices, &port, &channel);
    // The caller comes here only with a nonzero value, so anything not above 0 means that the
    // percussion clef went. When it came, the port read above is kept and only the channel is
    // replaced; otherwise port and channel are both handed over to be searched anew.
    if (drum > 0)
        channel = kDrumChannel;
    else
        NextFreeMidiChannel(context, &port, &channel);
    // The MIDI page is rebuilt only when setting the channel answers nonzero, but the whole view
    // is redrawn either way.
    if (SetVoiceMidiChannel(context, 0, part, kAllVoices, port, channel, 0) != 0) {
        if (IMidiLink* link = GetMidiLink())
            link->RebuildMidiPage(context, 0, score.GetScorePartIndex(0));
    }
    return 4;
}

} // namespace

int OnClefTool(CScore& score, int tool, int x, int y, const ToolViewExtras& extras)
{
    const ClefToolValues clef = LookupClefTool(tool);
    const std::uint32_t mode = tool_edit::ToolMode();
    const SPoint page{x, y};
    int drum = 0;
    // Asked before the edit is opened, so a 0 here leaves no journal entry to revert.
    if (CheckDrumClef(score, mode, clef.nCode, page, drum, extras) == 0)
        return 0;
    // A percussion clef change goes on to the part's clefs and MIDI channel, beyond the system, so
    // it takes a score entry wherever the click was.
    const bool system = drum == 0 && IsLeftOfLastSign(score, 0, x, TagValue("clef"));
    CUndoableEdit edit(score, system ? sign_tools::kSystemEdit : sign_tools::kScoreEdit);
    int result = editClef(score, mode, clef, page);
    // Runs inside the same edit as the clef change, and only when that change succeeded.
    if (result != 0 && drum != 0)
        result = moveDrumPart(score, drum);
    if (result == 0)
        edit.Revert();
    return result;
}

int OnKeySignatureTool(CScore& score, int tool, int x, int y)
{
    const KeyToolValues key = LookupKeySignatureTool(tool);
    const SPoint page{x, y};
    // The scope is settled from the row as it was before the edit, because the entry must be
    // opened before anything changes.
    const bool system = IsLeftOfLastSign(score, 0, x, TagValue("kysg"));
    CUndoableEdit edit(score, system ? sign_tools::kSystemEdit : sign_tools::kScoreEdit);
    ScoreContext* context = score.GetContext();
    int result = 0;
    switch (tool_edit::ToolMode()) {
    case kModeInsert: {
        const int offset = SetKeySignatureInSystem(context, page, key.nKind, key.nCount);
        if (isRecordOfType(score, offset, OT_KYSG)) {
            if (tool_edit::EditingHiddenSymbols())
                SetObjectHidden(score, 0, offset, 1);
            result = 3;
        }
        break;
    }
    case kModeChange:
        result = SetKeySignatureAt(context, page, key.nKind, key.nCount) >= 0 ? 4 : 0;
        break;
    case kModeDeleteGroup:
        // Success is a value above 0 here, while the clef and time signature deletes also count 0
        // as success.
        result = DeleteKeySignatureInSystem(context, page) > 0 ? 4 : 0;
        break;
    case kModeEditShape:
        result = sign_tools::SortHeldIntoRow(score) ? 4 : 0;
        break;
    default:
        break;
    }
    if (result == 0)
        edit.Revert();
    return result;
}

int OnTimeSignatureTool(CScore& score, int tool, int x, int y, const ToolViewExtras& extras)
{
    const TimeToolValues time = LookupTimeSignatureTool(tool);
    const SPoint page{x, y};
    const bool system = IsLeftOfLastSign(score, 0, x, TagValue("tmsg"));
    // Read before the edit, to be compared with the first time signature after it; the tempo
    // follows only a change of that one.
    const int firstBefore = GetFirstTimeSig(&score, 0);
    int result = 0;
    {
        // The edit lives only in this block, so it has ended before the tempo is adjusted and the
        // notice is sent.
        CUndoableEdit edit(score, system ? sign_tools::kSystemEdit : sign_tools::kScoreEdit);
        ScoreContext* context = score.GetContext();
        switch (tool_edit::ToolMode()) {
        case kModeInsert: {
            // A time signature is hidden through the insert's own flags, not by a SetObjectHidden
            // call afterwards as with the other signs.
            const int flags = tool_edit::EditingHiddenSymbols() ? 2 : 0;
            const int offset =
                InsertTimeSignatureAt(context, page, time.nNumerator, time.nDenominator, flags);
            result = isRecordOfType(score, offset, OT_TMSG) ? 4 : 0;
            break;
        }
        case kModeChange:
            result = ChangeTimeSignatureInSystem(context, page, time.nNumerator, time.nDenominator, 0) >= 0
                         ? 4
                         : 0;
            break;
        case kModeDeleteGroup:
            result = DeleteTimeSignatureInSystem(context, page) >= 0 ? 4 : 0;
            break;
        case kModeEditShape:
            result = sign_tools::SortHeldIntoRow(score) ? 4 : 0;
            break;
        default:
            break;
        }
        if (result == 0)
            edit.Revert();
    }
    if (result != 0) {
        // A reverted edit never gets here, so it leaves the tempo alone and sends no notice.
        sign_tools::FollowTwoFourTempo(score, firstBefore, GetFirstTimeSig(&score, 0));
        if (extras.pfnTempoNotice != nullptr)
            extras.pfnTempoNotice();
    }
    return result;
}

int OnBarlineTool(CScore& score, int tool, int x, int y, const ToolViewExtras& extras)
{
    const int type = LookupBarlineTool(tool);
    const SPoint page{x, y};
    const std::uint32_t mode = tool_edit::ToolMode();
    bool wholeScore = false;
    // Only an insert, or Edit Shape with nothing held, asks for the glissando scope; a change, a
    // delete or a held barline keeps to a system entry.
    if ((mode == kModeInsert || mode == kModeEditShape) && score.Interaction().Shape().m_nHeldObject < 0) {
        const int scope = SystemGlissandoScope(score, 0);
        // A scope from 1 to 255 widens the entry to the whole score; 0, a negative value or one
        // above 255 leaves it at the system.
        wholeScore = scope >= 1 && scope <= 255;
    }
    CUndoableEdit edit(score, wholeScore ? sign_tools::kScoreEdit : sign_tools::kSystemEdit);
    ScoreContext* context = score.GetContext();
    int result = 0;
    switch (mode) {
    case kModeInsert: {
        const int offset = InsertBarlineAt(context, page, type);
        if (isRecordOfType(score, offset, OT_BARL)) {
            if (tool_edit::EditingHiddenSymbols())
                SetObjectHidden(score, 0, offset, 1);
            // The barline is placed first and the endings are renumbered after it. Change follows
            // the same order, and delete renumbers too, as each of them can alter which barlines
            // the endings meet.
            PlaceBarline(score, offset);
            RenumberEndings(score);
            result = 4;
        }
        break;
    }
    case kModeChange: {
        const int offset = ChangeBarlineAt(context, page, type);
        if (offset >= 0) {
            PlaceBarline(score, offset);
            RenumberEndings(score);
            result = 4;
        }
        break;
    }
    case kModeDeleteGroup:
        if (DeleteBarlineAt(context, page) >= 0) {
            RenumberEndings(score);
            result = 4;
        }
        break;
    // Sorting the held barline back into its row renumbers no endings here.
    case kModeEditShape:
        result = sign_tools::SortHeldIntoRow(score) ? 4 : 0;
        break;
    default:
        break;
    }
    if (result == 0) {
        edit.Revert();
        return 0;
    }
    // Inserting, deleting and sorting a held barline send the notice; changing a barline's type
    // doesn't. The callback is optional.
    if (mode != kModeChange && extras.pfnTempoNotice != nullptr)
        extras.pfnTempoNotice();
    return result;
}
