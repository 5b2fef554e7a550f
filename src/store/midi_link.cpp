#include "midi_link.h"

#include "score_access.h"
#include "score_cursor.h"

namespace
{

IMidiLink* g_pMidiLink = nullptr;

} // namespace

IMidiLink* SetMidiLink(IMidiLink* link)
{
    IMidiLink* previous = g_pMidiLink;
    g_pMidiLink = link;
    return previous;
}

IMidiLink* GetMidiLink()
{
    return g_pMidiLink;
}

int GetCurrentStaffId(ScoreContext* context, int cursor)
{
    const int stave = GetStaveIndex(context, cursor);
    if (stave < 0)
        return -1;
    const SystemStaffTable* table = GetStaffTable(context, cursor);
    if (table != nullptr && stave < table->m_nCount) {
        const int slot = table->m_aEntries[stave].m_bStaveSlot;
        if (slot <= kMaxStaves)
            return slot;
    }
    return stave;
}
