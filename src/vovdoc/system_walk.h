#pragma once
// Inside the VOV document code: a walk over the systems of one score part.

#include "store/score_access.h"
#include "store/score_cursor.h"

// Calls visit(table, number) with the staff table of every system of the
// score part selected in `cursor`, page by page, numbering the systems from 0
// across the pages. The cursor is left at score-part level; the caller
// guarantees that it has a score part selected.
template <typename Visit> void ForEachSystemTable(ScoreContext* context, int cursor, Visit&& visit)
{
    int number = 0;
    UnselectPage(context, cursor);
    for (int page = 0; SelectPage(context, cursor, page); ++page) {
        for (int system = 0; SelectSystem(context, cursor, system); ++system)
            visit(*GetLevelStaffTable(context, cursor), number++);
        UnselectSystem(context, cursor);
    }
    UnselectPage(context, cursor);
}
