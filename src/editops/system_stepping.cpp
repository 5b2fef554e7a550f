// Stepping from system to system.

#include "editops/system_stepping.h"

#include "store/score_cursor.h"

namespace
{

// The page and system a step lands on; false when there is none.
bool stepTarget(ScoreContext* context, int cursor, int direction, int& page, int& system)
{
    page = GetPageIndex(context, cursor);
    system = GetSystemIndex(context, cursor);
    if (direction == -1) {
        if (system > 0) {
            --system;
            return true;
        }
        // The cursor has to move to the previous page before its systems can be counted. A page
        // without systems makes the index -1 and the step fails with the cursor already moved;
        // StepSystem undoes that.
        if (page == 0 || SelectPage(context, cursor, page - 1) == 0)
            return false;
        --page;
        system = GetSystemCount(context, cursor) - 1;
        return system >= 0;
    }
    if (system + 1 < GetSystemCount(context, cursor)) {
        ++system;
        return true;
    }
    if (page + 1 >= GetPageCount(context, cursor) || SelectPage(context, cursor, page + 1) == 0)
        return false;
    ++page;
    system = 0;
    return GetSystemCount(context, cursor) > 0;
}

} // namespace

int StepSystem(ScoreContext* context, int cursor, int direction)
{
    if (GetScoreCursor(context, cursor) == nullptr || GetCursorLevel(context, cursor) < SL_SYSTEM ||
        (direction != -1 && direction != kSelectNext))
        return 0;
    // Saved before stepTarget runs, because that call may change the page and still report that
    // there is no target.
    CursorMark mark;
    SaveCursor(context, cursor, mark);
    int page = 0;
    int system = 0;
    if (!stepTarget(context, cursor, direction, page, system) ||
        SelectPage(context, cursor, page) == 0 || SelectSystem(context, cursor, system) == 0) {
        RestoreCursor(context, cursor, mark);
        return 0;
    }
    // The result is not looked at: reaching the system is the success, even when it has no stave
    // to select.
    SelectStave(context, cursor, 0);
    return 1;
}
