/*
 * Marks which voices of each part have stems by reading the stem counts in the stave headers. The
 * score part walk goes through pages, systems and staves, while the cursor entry points first
 * check that the cursor's level reaches a system or score part. Marks only accumulate during a
 * walk, so the table is cleared before it starts. Each block locked here is unlocked once it has
 * been read.
 */
#include "used_voices.h"

#include "score_cursor.h"
#include "stave_block.h"

#include <cstring>

namespace
{

void collectSystem(const ScorePart& scorePart, const ScoreSystem& system, UsedVoiceTable& used)
{
    const SystemStaffTable& table =
        system.m_StaffTable.m_nDefined != 0 ? system.m_StaffTable : scorePart.m_Master;
    // The count is capped at kMaxStaves, and the loop also ends with the staff table, so a stave
    // without an entry there adds no marks.
    const int staves = system.m_nStaveCount < kMaxStaves ? system.m_nStaveCount : kMaxStaves;
    for (int s = 0; s < staves && s < table.m_nCount; ++s) {
        const int part = table.m_aEntries[s].m_bPart;
        // The part byte becomes the row index of the mark table, so a value past the last row must
        // be skipped before the write below.
        if (part >= kMaxParts)
            continue;
        auto* block = static_cast<std::uint8_t*>(platform::BlockLock(system.m_ahStaves[s]));
        if (block == nullptr)
            continue;
        const StaveHeader* stave = StaveHeaderOf(block);
        for (int v = 0; v < kVoicesPerPart; ++v)
            if (stave->m_anVoiceStems[v] != 0)
                used[part][v] = 1;
        platform::BlockUnlock(system.m_ahStaves[s]);
    }
}

} // namespace

void CollectUsedVoices(const ScorePart& scorePart, UsedVoiceTable& used)
{
    std::memset(used, 0, sizeof(UsedVoiceTable));
    const int pages = scorePart.m_nPageCount < kMaxPages ? scorePart.m_nPageCount : kMaxPages;
    for (int g = 0; g < pages; ++g) {
        auto* page = static_cast<ScorePage*>(platform::BlockLock(scorePart.m_ahPages[g]));
        if (page == nullptr)
            continue;
        const int systems = page->m_nSystemCount < kMaxSystems ? page->m_nSystemCount : kMaxSystems;
        for (int s = 0; s < systems; ++s) {
            auto* system = static_cast<ScoreSystem*>(platform::BlockLock(page->m_ahSystems[s]));
            if (system == nullptr)
                continue;
            collectSystem(scorePart, *system, used);
            platform::BlockUnlock(page->m_ahSystems[s]);
        }
        platform::BlockUnlock(scorePart.m_ahPages[g]);
    }
}

int GetUsedVoicesInSystem(ScoreContext* context, int cursor, UsedVoiceTable& used)
{
    std::memset(used, 0, sizeof(UsedVoiceTable));
    ScoreCursor* c = GetScoreCursor(context, cursor);
    if (c == nullptr || c->m_nLevel < SL_SYSTEM)
        return 0;
    collectSystem(*c->m_pScorePart, *c->m_pSystem, used);
    return 1;
}

int GetUsedVoicesInScorePart(ScoreContext* context, int cursor, UsedVoiceTable& used)
{
    ScoreCursor* c = GetScoreCursor(context, cursor);
    if (c == nullptr || c->m_nLevel < SL_SCOREPART) {
        // CollectUsedVoices clears the table itself, so only this early return has to do it.
        std::memset(used, 0, sizeof(UsedVoiceTable));
        return 0;
    }
    CollectUsedVoices(*c->m_pScorePart, used);
    return 1;
}
