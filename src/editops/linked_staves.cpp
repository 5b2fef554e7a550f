/*
 * Walks a cursor through a run of systems, has the MIDI link refresh the staves beside one staff,
 * and puts the cursor back at the end, also after an early stop.
 */
#include "editops/linked_staves.h"

#include "store/midi_link.h"
#include "store/score_access.h"
#include "store/score_cursor.h"

namespace
{

// The part is selected again for each system because the reset drops it.
bool SelectSystemOf(ScoreContext* context, int cursor, int part, int page, int system)
{
    ResetCursor(context, cursor);
    return SelectScorePart(context, cursor, part) != 0 && SelectPage(context, cursor, page) != 0 &&
           SelectSystem(context, cursor, system) != 0;
}

} // namespace

void RefreshLinkedStaves(ScoreContext* context, int cursor, int system, int page, int lastSystem,
                         int lastPage, int staffId)
{
    IMidiLink* link = GetMidiLink();
    const int part = GetScorePartIndex(context, cursor);
    if (link == nullptr || part < 0)
        return;
    CursorMark start;
    SaveCursor(context, cursor, start);
    // Page decides before system: from page 1, system 2 to page 3, system 0, all of page 2 is
    // walked.
    for (int p = page, s = system; p < lastPage || (p == lastPage && s <= lastSystem);) {
        if (!SelectSystemOf(context, cursor, part, p, s))
            break;
        // Looked up per system; one without this staff is skipped, not the end of the walk.
        const int stave = FindStaffById(context, cursor, staffId);
        if (stave >= 0 && SelectStave(context, cursor, stave) != 0) {
            const StaveHeader* header = GetStaveHeader(context, cursor);
            if (stave > 0 && header->m_nFromAbove != 0)
                link->RefreshMidiFrom(context, cursor, stave - 1, s, p, part);
            if (stave + 1 < GetStaveCount(context, cursor) && header->m_nFromBelow != 0)
                link->RefreshMidiFrom(context, cursor, stave + 1, s, p, part);
            UnselectStave(context, cursor);
        }
        // Counts systems on the page just walked, so this precedes the step to the next.
        if (++s >= GetSystemCount(context, cursor)) {
            s = 0;
            ++p;
        }
    }
    RestoreCursor(context, cursor, start);
}
