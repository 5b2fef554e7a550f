#pragma once
// The walk the selection's stem operations share: every stave of cursor 0's
// score part that is marked, or whose system is, visited with cursor 0 on it.

#include "layout/stave_records.h"
#include "store/score_cursor.h"
#include "store/score_host.h"
#include "store/stave_block.h"

// Calls visit(systemSelected) for every stave of cursor 0's score part that
// is selected or lies in a selected system, page by page, with cursor 0 on
// it; a visit answering false stops the walk. Cursor 0 is put back. False
// when a page, system or stave could not be selected (the store failed) or
// a visit stopped the walk.
template <typename Visit> bool ForEachSelectedStave(IScoreHost& score, Visit&& visit)
{
    ScoreContext* context = score.GetContext();
    const CCursorKeep keep(score, 0);
    bool whole = true;
    const int pages = GetPageCount(context, 0);
    for (int p = 0; whole && p < pages; ++p) {
        whole = SelectPage(context, 0, p) != 0;
        const int systems = whole ? GetSystemCount(context, 0) : 0;
        for (int s = 0; whole && s < systems; ++s) {
            whole = SelectSystem(context, 0, s) != 0;
            if (!whole)
                break;
            const bool systemSelected =
                (context->m_aCursors[0].m_pSystem->m_abKept[0] & kNodeSelected) != 0;
            const int staves = GetStaveCount(context, 0);
            for (int n = 0; whole && n < staves; ++n) {
                whole = SelectStave(context, 0, n) != 0;
                const std::uint8_t* block = whole ? context->m_aCursors[0].m_pStave : nullptr;
                if (block != nullptr &&
                    (systemSelected || (StaveNodeByte(block) & kNodeSelected) != 0))
                    whole = visit(systemSelected);
            }
        }
    }
    return whole;
}
