/*
 * Finds how far a clef or signature reaches along its staff and has the MIDI link convert that
 * stretch. The search runs on the work cursor and resets it, so callers must not keep a position
 * there.
 */
#include "editops/governed_refresh.h"

#include "store/midi_link.h"
#include "store/score_cursor.h"

StaffWalkPos FindGovernedEnd(ScoreContext* context, int offset, int type, bool deleted)
{
    StaffWalkPos pos;
    pos.m_nOffset = offset;
    pos.m_nStave = GetStaveIndex(context, 0);
    pos.m_nSystem = GetSystemIndex(context, 0);
    pos.m_nPage = GetPageIndex(context, 0);
    pos.m_nScorePart = GetScorePartIndex(context, 0);
    const int staffId = GetCurrentStaffId(context, 0);
    FindNextObjectOfType(context, kWorkCursor, pos.m_nScorePart, staffId, pos, type, deleted, true);
    ResetCursor(context, kWorkCursor);
    return pos;
}

StaffWalkPos RefreshGoverned(ScoreContext* context, int offset, int type, bool deleted)
{
    const StaffWalkPos end = FindGovernedEnd(context, offset, type, deleted);
    // The sign carries the deletion: a record deleted at 120 is passed as -120. Without a link the
    // end is still returned.
    if (IMidiLink* link = GetMidiLink())
        link->RefreshMidiUpTo(
            context, 0, deleted ? -offset : offset,
            MakeScorePos(end.m_nScorePart, end.m_nPage, end.m_nSystem, end.m_nStave),
            end.m_nOffset);
    return end;
}
