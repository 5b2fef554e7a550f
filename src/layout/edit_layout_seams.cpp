#include "layout/edit_layout_seams.h"

#include "editops/chord_pick.h"
#include "editops/sign_room.h"
#include "layout/tie_notes.h"
#include "store/object_stream.h"
#include "store/score_host.h"

void CEditLayoutSeams::MakeRoomForSign(IScoreHost& score, int offset)
{
    ScoreContext* context = score.GetContext();
    const int current = GetObjectOffset(context, 0);
    if (GoToObject(context, 0, offset) != offset)
        return;
    ::MakeRoomForSign(context);
    // Room is made without inserting or removing a record, so the offset
    // still names the record that was current.
    if (current >= 0)
        GoToObject(context, 0, current);
}

int CEditLayoutSeams::PickChordNoteAt(IScoreHost& score, SPoint page, int flags)
{
    return ::PickChordNoteAt(score.GetContext(), page, flags);
}

int CEditLayoutSeams::FindTiePartner(IScoreHost& score, StemWalk& note, StemWalk& candidate)
{
    int counters[16] = {};
    return ::FindTiePartner(score, note, candidate, counters, false);
}
