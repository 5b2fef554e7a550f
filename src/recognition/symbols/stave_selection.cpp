/*
 * Turns a page-wide stave index into a system and a stave within it, stepping through the systems.
 */
#include "recognition/symbols/stave_selection.h"

#include "store/score_cursor.h"

int SelectStaveByPageIndex(ScoreContext* context, int cursor, int index)
{
    if (index < 0)
        return 0;
    int before = 0;
    for (int system = 0;; ++system) {
        if (SelectSystem(context, cursor, system == 0 ? 0 : kSelectNext) == 0)
            return 0;
        const int staves = GetStaveCount(context, cursor);
        if (staves <= 0)
            return 0;
        // With systems of 2 and 3 staves, index 3 selects stave 1 of the second.
        if (index < before + staves)
            return SelectStave(context, cursor, index - before) != 0 ? 1 : 0;
        before += staves;
    }
}
