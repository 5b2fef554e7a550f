// The tie tools' edits.

#include "notation_tools/tie_tool.h"

#include "editing/edit_mode.h"
#include "editing/tool_table.h"
#include "layout/tie_notes.h"
#include "store/object_stream.h"
#include "store/score_access.h"
#include "store/vov_object.h"
#include "store/stem_walks.h"
#include "notation_tools/tool_edit.h"
#include "vovdoc/score_object.h"

namespace
{

// A tie with a neighbouring system's note changes that system's stave too.
constexpr int kStaveAndNeighboursEdit = 256;
// Tool results.
constexpr int kRedrawView = 4;
constexpr int kRedrawStave = 2;

// The notes the tool works on, as their places in the chord under the
// click (0 the chord's first note): the clicked one, or all of its chord.
// Places, not offsets: every tie made inserts records after a note and
// moves the notes after it.
struct ToolNotes {
    int nChord = -1;
    int nFirst = 0;
    int nCount = 0;
};

ToolNotes notesAt(CScore& score, int tool, const LRect& rect)
{
    StemWalk clicked;
    if (clicked.InitAt(&score, 0, rect.left, rect.top) == 0 || clicked.m_nNote < 0)
        return {};
    StemWalk walk;
    ToolNotes notes{clicked.m_nChord, 0, 0};
    for (int found = walk.Init(&score, 0, clicked.m_nChord);
         found != 0 && walk.m_nChord == clicked.m_nChord; found = walk.Advance()) {
        if (walk.m_nNote < 0)
            continue;
        if (walk.m_nNote == clicked.m_nNote)
            notes.nFirst = notes.nCount;
        ++notes.nCount;
    }
    if (tool == tool_id::kTie)
        notes.nCount = notes.nFirst + 1;
    else
        notes.nFirst = 0;
    return notes;
}

// The walk on the chord's note at `place`; false when the chord has no such
// note any more.
bool walkToNote(CScore& score, int chord, int place, StemWalk& walk)
{
    int seen = 0;
    for (int found = walk.Init(&score, 0, chord); found != 0 && walk.m_nChord == chord;
         found = walk.Advance()) {
        if (walk.m_nNote >= 0 && seen++ == place)
            return true;
    }
    return false;
}

// Runs `change` (answering 1 when it changed the note's ties) on each of
// the notes in one undoable edit; 4 when any changed, else 0 with the edit
// rolled back.
template <typename Change> int changeNotes(CScore& score, const ToolNotes& notes, Change&& change)
{
    CUndoableEdit edit(score, kStaveAndNeighboursEdit);
    int changed = 0;
    for (int place = notes.nFirst; place < notes.nCount; ++place) {
        StemWalk note;
        if (!walkToNote(score, notes.nChord, place, note))
            break;
        changed += change(note);
    }
    if (changed == 0) {
        edit.Cancel();
        return 0;
    }
    return kRedrawView;
}

// The held tie start's end record: the first "tie-" after it with its id.
int pairHeldTie(CScore& score)
{
    ShapeState& state = score.m_ShapeState;
    if (state.m_nHeldObject < 0)
        return 0;
    CUndoableEdit edit(score, tool_edit::kStaveEdit);
    ScoreContext* context = score.GetContext();
    const std::uint8_t* stream = GetObjectStream(context, 0);
    const StaveHeader* stave = GetStaveHeader(context, 0);
    if (stream == nullptr || stave == nullptr || state.m_nHeldObject > stave->m_nLastObject)
        return kRedrawStave;
    const int id = GetObjectGroupId(stream + state.m_nHeldObject);
    for (int at = state.m_nHeldObject; at <= stave->m_nLastObject && stream[at + 4] != 0;
         at += stream[at + 4]) {
        if (HasTag(stream + at, "tie-") && GetObjectGroupId(stream + at) == id) {
            state.m_nPartner = at;
            break;
        }
    }
    return kRedrawStave;
}

} // namespace

int ToolTie(CScore& score, int tool, const LRect& rect, bool rightButton)
{
    if (tool != tool_id::kTie && tool != tool_id::kMultipleTie)
        return 0;
    const int direction = rightButton ? -1 : 1;
    switch (tool_edit::ToolMode()) {
    case kModeInsert:
    case kModeChange: {
        return changeNotes(score, notesAt(score, tool, rect), [&](StemWalk& note) {
            StemWalk partner;
            return TieNotes(score, note, partner, direction, nullptr, true);
        });
    }
    case kModeDeleteGroup: {
        return changeNotes(score, notesAt(score, tool, rect), [&](const StemWalk& note) {
            return RemoveTieAt(score, note.m_nNote) > 0 ? 1 : 0;
        });
    }
    case kModeEditShape:
        return pairHeldTie(score);
    default:
        return 0;
    }
}
