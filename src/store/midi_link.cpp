/*
 * Holds the one installed link and routes store calls through it, with an answer of the store's
 * own when none is installed: -1 for an event time, the staff table for a staff lookup. Reading
 * the cursor's staff id and searching a system for an id both go through StaffIdOfEntry and fall
 * back to the stave index, so the two stay inverse to each other only while they share that rule.
 */
#include "midi_link.h"

#include "score_access.h"
#include "score_cursor.h"

platform::CServiceSlot<IMidiLink*>& MidiLinkSlot()
{
    static platform::CServiceSlot<IMidiLink*> slot;
    return slot;
}

IMidiLink* SetMidiLink(IMidiLink* link)
{
    return MidiLinkSlot().Set(link);
}

IMidiLink* GetMidiLink()
{
    return MidiLinkSlot().Installed();
}

void IMidiLink::RefreshMidiUpTo(ScoreContext* context, int cursor, int /*offset*/, ScorePos /*end*/,
                                int /*endOffset*/)
{
    // Ignores the offset and both end arguments, so it converts more than was asked, never less:
    // everything from the position the cursor holds now.
    RefreshMidiFrom(context, cursor, GetStaveIndex(context, cursor), GetSystemIndex(context, cursor),
                    GetPageIndex(context, cursor), GetScorePartIndex(context, cursor));
}

int StaffIdOfEntry(const StaffEntry& entry, int stave)
{
    // For stave 2, a part byte of 5 gives id 5, while a part byte of 255 is out of range and gives
    // id 2.
    return entry.m_bPart <= kMaxStaves ? entry.m_bPart : stave;
}

int GetCurrentStaffId(ScoreContext* context, int cursor)
{
    const int stave = GetStaveIndex(context, cursor);
    if (stave < 0)
        return -1;
    const SystemStaffTable* table = GetStaffTable(context, cursor);
    // The table may hold fewer entries than the system has staves; a stave past its end is named
    // by its index.
    if (table != nullptr && stave < table->m_nCount)
        return StaffIdOfEntry(table->m_aEntries[stave], stave);
    return stave;
}

int IMidiLink::FindStaffInTable(ScoreContext* context, int cursor, int staffId)
{
    if (GetCursorLevel(context, cursor) < SL_SYSTEM)
        return -1;
    const SystemStaffTable* table = GetStaffTable(context, cursor);
    const int staves = GetStaveCount(context, cursor);
    for (int stave = 0; stave < staves; ++stave) {
        const int id = table != nullptr && stave < table->m_nCount
                           ? StaffIdOfEntry(table->m_aEntries[stave], stave)
                           : stave;
        // The first match wins when two staves carry the same id.
        if (id == staffId)
            return stave;
    }
    return -1;
}

std::int32_t MidiLinkEventTime(ScoreHeader* header, ScoreContext* context, int scorePart,
                               int staffId, int handle)
{
    IMidiLink* link = GetMidiLink();
    // 0xFFFF is -1 held in 16 bits and then widened to int, so it also means no event.
    if (link == nullptr || handle == 0 || handle == -1 || handle == 0xFFFF)
        return -1;
    return link->EventTime(header, context, scorePart, staffId, handle);
}

int FindStaffById(ScoreContext* context, int cursor, int staffId)
{
    IMidiLink* link = GetMidiLink();
    return link != nullptr ? link->FindStaffById(context, cursor, staffId)
                           : IMidiLink::FindStaffInTable(context, cursor, staffId);
}
