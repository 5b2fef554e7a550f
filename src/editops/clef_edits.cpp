#include "editops/clef_edits.h"

#include "editops/governed_refresh.h"
#include "editops/linked_staves.h"
#include "editops/signature_alignment.h"
#include "editops/signature_places.h"
#include "editops/stave_signatures.h"
#include "editops/stave_walks.h"
#include "store/midi_link.h"
#include "store/object_stream.h"
#include "store/records/staff_records.h"
#include "store/score_access.h"
#include "store/score_cursor.h"

namespace
{

constexpr int kClefSize = static_cast<int>(sizeof(ClefRecord));

ClefRecord* clefAt(ScoreContext* context, int offset)
{
    return reinterpret_cast<ClefRecord*>(GetObjectStream(context, 0) + offset);
}

// A percussion clef that the stave refresh made a clef change.
bool isPercussionChange(ScoreContext* context, int offset)
{
    const std::uint8_t code = clefAt(context, offset)->m_bClef;
    return (code & kClefChange) != 0 && (code & 0x7F) == kPercussionClef;
}

// What follows any change of the clef at `offset` (gone when `deleted`): the
// MIDI of the staff up to its next clef, and of the staff's neighbours into
// which notes cross, in every system up to there (the first included), then
// the system's signatures unless the score part's options skip them.
void refreshAfterClef(ScoreContext* context, int offset, bool deleted, bool afterInsert)
{
    const int staffId = GetCurrentStaffId(context, 0);
    const StaffWalkPos end = RefreshGoverned(context, offset, OT_CLEF, deleted);
    RefreshLinkedStaves(context, 0, GetSystemIndex(context, 0), GetPageIndex(context, 0),
                        end.m_nSystem, end.m_nPage, staffId);
    if (!SkipsAlignment(context, afterInsert))
        AlignSystemSignatures(context);
}

std::uint8_t* clefUnder(ScoreContext* context, SPoint page)
{
    if (GetCursorLevel(context, 0) < SL_STAVE)
        return nullptr;
    std::uint8_t* object =
        FindObjectOfTypeAtPoint(context, 0, StaveRelative(context, page), OT_CLEF);
    return object != nullptr && GetObjectType(object) == OT_CLEF ? object : nullptr;
}

} // namespace

int InsertClefAt(ScoreContext* context, SPoint page, int code)
{
    const SRect* stave = GetStaveRect(context, 0);
    if (GetCursorLevel(context, 0) < SL_STAVE || stave == nullptr || page.x < stave->left ||
        page.x > stave->right)
        return -1;
    if (InsertObjectAtX(context, 0, page.x - stave->left, kClefSize, OT_CLEF) == nullptr)
        return -1;
    const int offset = GetObjectOffset(context, 0);
    clefAt(context, offset)->m_bClef = static_cast<std::uint8_t>(code);
    RefreshStaveSignatures(context, 0);
    if (isPercussionChange(context, offset)) {
        GoToObject(context, 0, offset);
        DeleteObjectSpace(context, 0, kClefSize);
        return -1;
    }
    refreshAfterClef(context, offset, false, true);
    return offset;
}

int SetClefAt(ScoreContext* context, SPoint page, int code)
{
    if (clefUnder(context, page) == nullptr)
        return -1;
    const int offset = GetObjectOffset(context, 0);
    const std::uint8_t previous = clefAt(context, offset)->m_bClef;
    clefAt(context, offset)->m_bClef = static_cast<std::uint8_t>(code);
    RefreshStaveSignatures(context, 0);
    if (isPercussionChange(context, offset)) {
        // A refused change keeps the clef that was there.
        clefAt(context, offset)->m_bClef = previous;
        RefreshStaveSignatures(context, 0);
        return -1;
    }
    refreshAfterClef(context, offset, false, false);
    return offset;
}

int DeleteClefAt(ScoreContext* context, SPoint page)
{
    if (clefUnder(context, page) == nullptr)
        return -1;
    const int offset = GetObjectOffset(context, 0);
    {
        const CMidiSyncPause pause;
        if (DeleteObjectSpace(context, 0, kClefSize) == nullptr)
            return -1;
    }
    RefreshStaveSignatures(context, 0);
    refreshAfterClef(context, offset, true, false);
    return offset;
}
