// The Cluster and accidental tools.

#include "notation_tools/note_head_tools.h"

#include "editing/edit_mode.h"
#include "editing/editor_state.h"
#include "editops/chord_lookup.h"
#include "editops/note_changes.h"
#include "editops/note_deletion.h"
#include "editops/note_insertion.h"
#include "editops/note_marks.h"
#include "layout/glissando_links.h"
#include "layout/note_column_layout.h"
#include "layout/record_locators.h"
#include "layout/row_kinds.h"
#include "layout/stave_records.h"
#include "layout/symbol_placement.h"
#include "notation_tools/mouse_note_entry.h"
#include "notation_tools/stem_commands.h"
#include "notation_tools/tool_dispatch.h"
#include "notation_tools/tool_edit.h"
#include "store/arpeggios.h"
#include "store/object_stream.h"
#include "store/records/chord_records.h"
#include "store/stem_cursor.h"
#include "vovdoc/score_object.h"

#include <array>

using tool_edit::kScoreEdit;
using tool_edit::kStaveEdit;
using tool_edit::kSystemEdit;

namespace
{

// The Change branch also serves the note sub-mode, in Edit Shape too.
constexpr std::uint32_t kModeChangeHeads = kModeChange | kModeEditShapeKeys;
// OnNoteHeadTool compares the whole mode word, not single bits, so this combination needs its own
// constant and its own case there.
constexpr std::uint32_t kModeShapeHeads = kModeEditShape | kModeChange | kModeEditShapeKeys;
// A glissando whose partner lies in the same stave.
constexpr int kSameStaveReach = 256;

// In tool order, as AccidentalOfTool indexes it by the distance from kFirstAccidentalTool: tool
// 16418 gives index 2 and so 0x20.
constexpr std::array<int, 5> kAccidentals = {0x80, 0xC0, 0x20, 0x30, 0x08};
constexpr int kFirstAccidentalTool = 16416;
constexpr int kInParentheses = 0x04;

// Works on cursor 0's current chord, not on an offset passed in, so the caller must have that
// cursor on the chord it edited. Without a current chord it does nothing.
void relayoutCurrentChord(CScore& score)
{
    const int chord = GetCurrentChord(score.GetContext(), 0);
    if (chord > 0)
        LayoutNoteColumn(score, chord, kColumnRelayout, 0, 0);
}

// A reach of 0 means no partner and 256 one in the same stave; what lies between, 1 to 255, leaves
// the stave and needs the whole-score edit.
bool reachesOtherSystem(int scope)
{
    return scope > 0 && scope < kSameStaveReach;
}

// A refusal answers 0, and the caller's revert then also brings back a glissando taken away for
// this head. With a link removed the answer is 4 instead of 2, as the change is not confined to
// this chord.
int insertHead(CScore& score, SPoint start, bool glissandoRemoved)
{
    const int at = AddNoteToChordAt(score.GetContext(), start, 0);
    if (at <= 0)
        return 0;
    tool_edit::HideWhileEditingHidden(score, at);
    relayoutCurrentChord(score);
    return glissandoRemoved ? 4 : 2;
}

// Moves the head under `start` to the pitch under `end`; the moved chord
// and the slurs over it are laid out again, its mark bit left as it was.
int moveHead(CScore& score, SPoint start, SPoint end, int stem)
{
    ScoreContext* context = score.GetContext();
    // `stem` was looked up at the start of the drag. A stem without heads has nothing to move: its
    // column is laid out again and the click still counts as done.
    const std::uint8_t* record = stem > 0 ? StaveBytes(score, 0, stem) : nullptr;
    if (record != nullptr && StemNoteCount(StemView(record)) == 0) {
        relayoutCurrentChord(score);
        return 2;
    }
    const int chord = MoveNoteAtPoint(context, start, end);
    if (chord <= 0)
        return 0;
    FindChordAtPoint(context, 0, end);
    VovObject* object = StaveRecord(score, 0, chord);
    if (object == nullptr)
        return 2;
    // The mark bit is set so that the pass below takes in the moved chord; its former state is
    // kept in `marked`, 0 or the bit itself, to be put back afterwards.
    const std::uint8_t marked = object->m_bFlags & kObjSelected;
    object->m_bFlags |= kObjSelected;
    CheckVoiceDurations(score, false, kColumnRelayout);
    // Fetched again because the layout pass may have changed the stave's records, and the old
    // pointer must not be relied on after it.
    object = StaveRecord(score, 0, chord);
    object->m_bFlags = static_cast<std::uint8_t>((object->m_bFlags & ~kObjSelected) | marked);
    return 2;
}

// A result of 0 from the deletion is a success here, unlike in insertHead; a negative one is the
// refusal. The scope answered follows the kind of edit the caller opened: 2 for the stave, 3 for
// the system, 4 for the score.
int deleteHead(CScore& score, SPoint start, int kind)
{
    if (DeleteNoteHeadAt(score.GetContext(), start) < 0)
        return 0;
    relayoutCurrentChord(score);
    return kind == kSystemEdit ? 3 : kind == kStaveEdit ? 2 : 4;
}

} // namespace

int OnNoteHeadTool(CScore& score, const LRect& rect, const ToolViewExtras& extras)
{
    if (StaveMetrics(score, 0).m_bEntryFlag != 0)
        return 0;
    ScoreContext* context = score.GetContext();
    const std::uint32_t mode = tool_edit::ToolMode();
    const SPoint start{rect.left, rect.top};
    const SPoint end{rect.right, rect.bottom};
    int kind = kStaveEdit;
    bool glissandoRemoved = false;
    // Looked up before the edit opens, because the kind of edit depends on what the stem is linked
    // to.
    const int stem = FindChordAtPoint(context, 0, start);
    if (mode == kModeDeleteGroup) {
        const int chord = FindChordAtX(context, 0, start.x);
        if (chord > 0 && IsChordInCrossStaveArpeggio(&score, 0, chord) != 0)
            kind = kSystemEdit;
        // Tested after the arpeggio so that the wider kind wins when both apply.
        if (stem > 0 && reachesOtherSystem(MinGlissandoScope(score, 0)))
            kind = kScoreEdit;
    }
    // A stem of two heads carries no glissando: one added to a linked stem
    // takes the link away, inside the same edit.
    int reach = 0;
    if (mode == kModeInsert && stem > 0) {
        const std::uint8_t* record = StaveBytes(score, 0, stem);
        if (record != nullptr && StemView(record).m_bGlissando != 0) {
            // The reach is read here but the link is left alone until the edit is open. A result
            // of 0 means no partner was found, and then no link is removed.
            reach = CStemCursor(&score, 0, stem).HasLinkedPartner();
            if (reachesOtherSystem(reach))
                kind = kScoreEdit;
        }
    }
    CUndoableEdit edit(score, kind);
    // Must follow the opening of the edit, so that a revert restores the link as well.
    if (reach != 0) {
        CStemCursor(&score, 0, stem).RemoveGlissando(true);
        glissandoRemoved = true;
    }
    int scope = 0;
    {
        // The inner block ends the note-entry mode before the edit is reverted or the controller
        // position is set.
        const CMouseNoteEntry entry(score, extras.pRunModes);
        FindChordAtPoint(context, 0, start);
        switch (mode) {
        case kModeInsert:
            scope = insertHead(score, start, glissandoRemoved);
            break;
        case kModeChange:
        case kModeChangeHeads:
        case kModeShapeHeads:
            scope = moveHead(score, start, end, stem);
            break;
        case kModeDeleteGroup:
            scope = deleteHead(score, start, kind);
            break;
        default:
            break;
        }
    }
    // A mode without a case above also ends here, with its edit reverted.
    if (scope == 0) {
        edit.Revert();
        return 0;
    }
    score.SetControllerPosition(0);
    return scope;
}

int AccidentalOfTool(int tool, bool parenthesis)
{
    const int index = tool - kFirstAccidentalTool;
    // Tool 16419 with parentheses gives index 3 and 0x30 | 0x04 = 0x34; tool 16421 gives index 5,
    // past the table, and so 0.
    if (index < 0 || index >= static_cast<int>(kAccidentals.size()))
        return 0;
    return kAccidentals[static_cast<std::size_t>(index)] | (parenthesis ? kInParentheses : 0);
}

int OnAccidentalTool(CScore& score, int tool, const LRect& rect)
{
    const CToolTable& tools = TheEditorState().Tools();
    // A parenthesis button that is checked but disabled does not count.
    const bool parenthesis =
        tools.IsChecked(tool_id::kParenthesis) && tools.IsEnabled(tool_id::kParenthesis);
    const int code = AccidentalOfTool(tool, parenthesis);
    if (code == 0)
        return 0;
    ScoreContext* context = score.GetContext();
    const std::uint32_t mode = tool_edit::ToolMode();
    const SPoint page{rect.left, rect.top};
    CUndoableEdit edit(score, kStaveEdit);
    int scope = 0;
    // Insert and Change do the same for a head: the accidental is set on the one under the click.
    if (mode == kModeInsert || mode == kModeChange) {
        if (SetNoteMarkAt(context, page, NMK_ACCIDENTAL, code) > 0)
            scope = 2;
    } else if (mode == kModeDeleteGroup) {
        if (ClearNoteMarkAt(context, page, NMK_ACCIDENTAL) > 0)
            scope = 2;
    } else {
        // The edit is already open by now, so a mode not served here has to revert it before
        // leaving.
        edit.Revert();
        return 0;
    }
    // A head that took the change ends the click, so a trill or an ornament at the same place
    // stays untouched.
    if (scope != 0) {
        relayoutCurrentChord(score);
        return scope;
    }
    // No head took it: a trill under the click, else the ornament of the
    // stem nearest the click.
    const int trill = SetTrillAccidental(score, static_cast<int>(mode), code, page);
    // Offset 0 counts as found here; a negative one passes the click on to the ornaments.
    if (trill >= 0) {
        PlaceTrill(score, trill);
        return 2;
    }
    const int stem = SetOrnamentAccidental(score, static_cast<int>(mode), code, page);
    if (stem >= 0) {
        // The ornament's stem need not be the current chord, so the cursor is moved to it before
        // the relayout, which works on the current chord.
        SetChordCursorAt(score, 0, stem);
        relayoutCurrentChord(score);
        return 2;
    }
    edit.Revert();
    return 0;
}
