/*
 * Puts the staves of one system into top-to-bottom order and numbers the slots of a staff table.
 * The sort first visits the staves through the cursor to collect their tops and works out a
 * permutation; only then does it rewrite the system's handles and table entries, so an early
 * return leaves the stored order as it was. Cursors on the system's staves are moved off just
 * before the handles change place.
 */
#include "stave_order.h"

#include "score_access.h"
#include "score_cursor.h"

#include <algorithm>
#include <numeric>
#include <vector>

int SortStavesByPosition(ScoreContext* context, int cursor)
{
    ScoreCursor* c = GetScoreCursor(context, cursor);
    if (c == nullptr || c->m_nLevel < SL_SYSTEM || c->m_pSystem == nullptr)
        return 0;
    ScoreSystem& system = *c->m_pSystem;
    const HBLOCK systemBlock = c->m_ahBlock[CD_SYSTEM];
    const int count = std::clamp<int>(system.m_nStaveCount, 0, kMaxStaves);
    UnselectStave(context, cursor);
    std::vector<int> tops(static_cast<std::size_t>(count), 0);
    for (int stave = 0; stave < count; ++stave) {
        if (SelectStave(context, cursor, stave) == 0)
            return 0;
        // A stave without a rectangle keeps top 0 and is sorted as if it stood there.
        if (const SRect* rect = GetStaveRect(context, cursor))
            tops[static_cast<std::size_t>(stave)] = rect->top;
        UnselectStave(context, cursor);
    }
    // order[to] is the old index of the stave that goes to place `to`: tops 300, 100, 200 give 1,
    // 2, 0.
    std::vector<int> order(static_cast<std::size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&tops](int a, int b) {
        return tops[static_cast<std::size_t>(a)] < tops[static_cast<std::size_t>(b)];
    });
    if (std::is_sorted(order.begin(), order.end()))
        return 0;
    // A cursor on a stave of the system would name another stave afterwards.
    for (int n = 0; n < kCursorCount; ++n)
        if (GetCursorLevel(context, n) == SL_STAVE &&
            context->m_aCursors[n].m_ahBlock[CD_SYSTEM] == systemBlock)
            UnselectStave(context, n);
    HBLOCK staves[kMaxStaves];
    std::copy(system.m_ahStaves, system.m_ahStaves + count, staves);
    SystemStaffTable& table = system.m_StaffTable;
    // Entries are paired with staves by index, so the table follows only when the counts agree.
    const bool withTable = table.m_nCount == count;
    const SystemStaffTable entries = table;
    for (int to = 0; to < count; ++to) {
        const int from = order[static_cast<std::size_t>(to)];
        system.m_ahStaves[to] = staves[from];
        if (withTable) {
            table.m_aEntries[to] = entries.m_aEntries[from];
            table.m_aEntries[to].m_bStaveSlot = static_cast<std::uint8_t>(to);
        }
    }
    return 1;
}

void NumberStaveSlots(SystemStaffTable& table)
{
    const int count = std::clamp<int>(table.m_nCount, 0, kMaxStaves);
    for (int i = 0; i < count; ++i)
        table.m_aEntries[i].m_bStaveSlot = static_cast<std::uint8_t>(i);
}
