// Making the staves of a new system.

#include "editops/system_staves.h"

#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/tree_insert.h"

int CreateSystemStaves(ScoreContext* context)
{
    SystemStaffTable* table = GetStaffTable(context, 0);
    if (table == nullptr || GetCursorLevel(context, 0) < SL_SYSTEM)
        return 0;
    int y = 0;
    // The loop also stops at kMaxStaves, the size of the entry array. With staff sizes 100 and 80
    // and a first gap of 50, y is 100 for the first stave and 100 + 50 + 80 = 230 for the second.
    for (int i = 0; i < table->m_nCount && i < kMaxStaves; ++i) {
        StaffEntry& entry = table->m_aEntries[i];
        const StaffTypeTable& types = context->m_StaffTypes;
        y += entry.m_bStaffType < types.m_nCount && entry.m_bStaffType < kMaxStaffTypes
                 ? types.m_aTypes[entry.m_bStaffType].m_nSize
                 : 100;
        if (InsertStave(context, kSelectNext, {0, 0, 0, static_cast<std::int16_t>(y)}) == 0)
            return 0;
        // Looked up again after the insertion, so that the gap and the slot go through a current
        // pointer.
        table = GetStaffTable(context, 0);
        y += table->m_aEntries[i].m_nGapBelow;
        table->m_aEntries[i].m_bStaveSlot = static_cast<std::uint8_t>(i);
    }
    return 1;
}
