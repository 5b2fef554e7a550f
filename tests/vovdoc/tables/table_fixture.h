#pragma once
// Staff tables for the table tests: building them entry by entry and giving
// them to every table of a test score.

#include "store/score_access.h"
#include "store/score_cursor.h"
#include "support/score_fixture.h"

#include <initializer_list>
#include <vector>

struct EntrySpec {
    int part = 0;
    int groups = 0;
    int gap = 100;
    int voices = 0;
    int templateByte = 0;
};

inline SystemStaffTable MakeStaffTable(std::initializer_list<EntrySpec> entries)
{
    SystemStaffTable table{};
    table.m_nDefined = 1;
    for (const EntrySpec& spec : entries) {
        StaffEntry& entry = table.m_aEntries[table.m_nCount];
        entry.m_bTemplate = static_cast<std::uint8_t>(spec.templateByte);
        entry.m_bPart = static_cast<std::uint8_t>(spec.part);
        entry.m_bStaveSlot = static_cast<std::uint8_t>(table.m_nCount);
        for (std::uint8_t& voice : entry.m_abVoiceTemplates)
            voice = static_cast<std::uint8_t>(spec.voices);
        entry.m_nGapBelow = static_cast<std::int16_t>(spec.gap);
        entry.m_wGroupBits = static_cast<std::uint16_t>(spec.groups);
        ++table.m_nCount;
    }
    return table;
}

// Gives `master` to every score part and `system` to every system of the
// score, through cursor 3; cursor 3 is left at level 16.
inline void SetAllStaffTables(TestScore& score, const SystemStaffTable& master,
                              const SystemStaffTable& system)
{
    ScoreContext* context = score.context;
    ResetCursor(context, 3);
    for (int s = 0; SelectScorePart(context, 3, s); ++s) {
        *GetLevelStaffTable(context, 3) = master;
        for (int p = 0; SelectPage(context, 3, p); ++p) {
            for (int y = 0; SelectSystem(context, 3, y); ++y)
                *GetLevelStaffTable(context, 3) = system;
            UnselectSystem(context, 3);
        }
        UnselectPage(context, 3);
    }
    ResetCursor(context, 3);
}

// The staff table of system `system` of page `page` of score part
// `scorePart`, or its master table with page -1; selected in cursor 3.
inline SystemStaffTable& TableAt(TestScore& score, int scorePart, int page, int system)
{
    ScoreContext* context = score.context;
    ResetCursor(context, 3);
    SelectScorePart(context, 3, scorePart);
    if (page >= 0) {
        SelectPage(context, 3, page);
        SelectSystem(context, 3, system);
    }
    return *GetLevelStaffTable(context, 3);
}

// The group bits of each entry, in order.
inline std::vector<int> GroupsOf(const SystemStaffTable& table)
{
    std::vector<int> groups;
    for (int i = 0; i < table.m_nCount; ++i)
        groups.push_back(table.m_aEntries[i].m_wGroupBits);
    return groups;
}
