/*
 * Steers a score cursor through score part, page, system and stave, and strings one staff's
 * objects together across those breaks. FindNextObjectOfType first puts the cursor where `pos`
 * says and then steps with NextObjectInStaff, which tries the current stave before it searches
 * later systems, pages and parts. The cursor and the caller's StaffWalkPos have to agree between
 * calls, so a step that succeeds writes the whole position back through takePosition. Levels are
 * selected from the outside in, since an index counts within the level above it.
 */
#include "staff_positions.h"

#include "store/midi_link.h"
#include "store/object_stream.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/vov_object.h"

#include <algorithm>
#include <cstring>

namespace
{

// Brings the cursor's index at `depth` to `index`, leaving a level that
// already matches alone. False when the selection fails.
bool moveLevel(ScoreContext* context, int cursor, int depth, int index)
{
    // A matching index is not enough: the cursor must also stand at least this deep for the level
    // to count as selected.
    const int current = GetIndexAtDepth(context, cursor, depth);
    if (current == index && GetCursorLevel(context, cursor) >= LevelOfDepth(depth))
        return true;
    // A negative index means nothing is selected at this depth, so there is nothing to drop first.
    if (current >= 0)
        UnselectAtDepth(context, cursor, depth);
    return SelectAtDepth(context, cursor, depth, index) != 0;
}

// Whether the cursor stands at the staff (and score part, when one is fixed).
bool standsAtStaff(ScoreContext* context, int cursor, int scorePart, int staff, bool byId)
{
    if (GetCursorLevel(context, cursor) < SL_STAVE)
        return false;
    // A negative score part accepts whichever part the cursor is in.
    if (scorePart >= 0 && GetScorePartIndex(context, cursor) != scorePart)
        return false;
    return (byId ? GetCurrentStaffId(context, cursor) : GetStaveIndex(context, cursor)) == staff;
}

void takePosition(ScoreContext* context, int cursor, int offset, StaffWalkPos& pos)
{
    pos.m_nOffset = offset;
    pos.m_nStave = GetStaveIndex(context, cursor);
    pos.m_nSystem = GetSystemIndex(context, cursor);
    pos.m_nPage = GetPageIndex(context, cursor);
    pos.m_nScorePart = GetScorePartIndex(context, cursor);
}

// The first object of the stave with the staff id in the system at `index`
// of the cursor's page; null (and the system unselected) when the system has
// no such stave.
std::uint8_t* enterSystem(ScoreContext* context, int cursor, int index, int staffId)
{
    if (!moveLevel(context, cursor, CD_SYSTEM, index))
        return nullptr;
    // The stave index is looked up afresh here, because the same staff id can sit at another index
    // in another system.
    const int stave = FindStaffById(context, cursor, staffId);
    if (stave < 0 || SelectStave(context, cursor, stave) == 0)
        return nullptr;
    return FirstObject(context, cursor);
}

// The first object of the staff in a later system of the page, then of later
// pages, then (when `crossParts`) of later score parts.
std::uint8_t* firstObjectAfterStave(ScoreContext* context, int cursor, int staffId, bool crossParts)
{
    int part = GetScorePartIndex(context, cursor);
    int page = GetPageIndex(context, cursor);
    int system = GetSystemIndex(context, cursor) + 1;
    // Without `crossParts` the limit of part + 1 ends the search with the cursor's own part.
    const int parts = crossParts ? GetScorePartCount(context) : part + 1;
    // The resets in the loop headers let just the first round start at the cursor's place: from
    // page 1, system 2 the search tries system 3 and the rest of page 1, then page 2 from system
    // 0.
    for (; part < parts; ++part, page = 0, system = 0) {
        if (!moveLevel(context, cursor, CD_SCOREPART, part))
            return nullptr;
        for (const int pages = GetPageCount(context, cursor); page < pages; ++page, system = 0) {
            if (!moveLevel(context, cursor, CD_PAGE, page))
                return nullptr;
            for (const int systems = GetSystemCount(context, cursor); system < systems; ++system)
                if (std::uint8_t* object = enterSystem(context, cursor, system, staffId))
                    return object;
        }
    }
    return nullptr;
}

} // namespace

std::uint8_t* MoveCursorTo(ScoreContext* context, int cursor, int scorePart, int page, int system,
                           int staff, int offset, bool byId)
{
    if (scorePart < 0 || page < 0 || system < 0 || staff < 0 || offset < 0 ||
        GetScoreCursor(context, cursor) == nullptr)
        return nullptr;
    // Indexed by depth, which relies on the depths from CD_SCOREPART to CD_SYSTEM being 0 to 2.
    const int path[3] = {scorePart, page, system};
    for (int depth = CD_SCOREPART; depth <= CD_SYSTEM; ++depth)
        if (!moveLevel(context, cursor, depth, path[depth]))
            return nullptr;
    const int stave = byId ? FindStaffById(context, cursor, staff) : staff;
    if (stave < 0 || !moveLevel(context, cursor, CD_STAVE, stave))
        return nullptr;
    const StaveHeader* header = GetStaveHeader(context, cursor);
    // This test comes after the levels have moved, so a null here leaves the cursor on the new
    // stave.
    if (offset > header->m_nLastObject)
        return nullptr;
    return GetObjectStream(context, cursor) + offset;
}

std::uint8_t* NextObjectInStaff(ScoreContext* context, int cursor, int scorePart, int staff,
                                StaffWalkPos& pos, bool byId)
{
    if (!standsAtStaff(context, cursor, scorePart, staff, byId)) {
        const int part = scorePart >= 0 ? scorePart : std::max(pos.m_nScorePart, 0);
        if (MoveCursorTo(context, cursor, part, 0, 0, staff, 0, byId) == nullptr)
            return nullptr;
        std::uint8_t* first = FirstObject(context, cursor);
        takePosition(context, cursor, 0, pos);
        return first;
    }
    // The step starts from pos.m_nOffset, not from wherever the cursor's iteration happens to be.
    if (GoToObject(context, cursor, pos.m_nOffset) == pos.m_nOffset) {
        const int next = NextObjectOffset(context, cursor);
        if (next >= 0) {
            takePosition(context, cursor, next, pos);
            return GetCurrentObject(context, cursor);
        }
    }
    const int staffId = GetCurrentStaffId(context, cursor);
    // The search below changes the selected levels even when it finds nothing, so the place is
    // saved for the way back.
    CursorMark mark{};
    SaveCursor(context, cursor, mark);
    if (std::uint8_t* object = firstObjectAfterStave(context, cursor, staffId, scorePart < 0)) {
        takePosition(context, cursor, 0, pos);
        return object;
    }
    RestoreCursor(context, cursor, mark);
    return nullptr;
}

std::uint8_t* FindNextObjectOfType(ScoreContext* context, int cursor, int scorePart, int staff,
                                   StaffWalkPos& pos, int type, bool includeCurrent, bool byId)
{
    const StaffWalkPos start = pos;
    std::uint8_t* object = MoveCursorTo(context, cursor, pos.m_nScorePart, pos.m_nPage,
                                        pos.m_nSystem, byId ? staff : pos.m_nStave, pos.m_nOffset,
                                        byId);
    // MoveCursorTo leaves the stave's iteration alone, so it is set here; landing on another
    // offset means `pos` names no object, and the search fails.
    if (object != nullptr && GoToObject(context, cursor, pos.m_nOffset) != pos.m_nOffset)
        object = nullptr;
    if (object != nullptr && !includeCurrent)
        object = NextObjectInStaff(context, cursor, scorePart, staff, pos, byId);
    while (object != nullptr && GetObjectType(object) != type)
        object = NextObjectInStaff(context, cursor, scorePart, staff, pos, byId);
    // Only `pos` is put back; the cursor stays where the search left it.
    if (object == nullptr)
        pos = start;
    return object;
}

int CopyStaffEntry(ScoreContext* context, int cursor, void* destination, int length)
{
    const SystemStaffTable* table = GetStaffTable(context, cursor);
    const int stave = GetStaveIndex(context, cursor);
    if (table == nullptr || stave < 0 || stave >= table->m_nCount || destination == nullptr)
        return 0;
    // A length of 10 copies 4 bytes and a negative one copies none.
    const int bytes = std::clamp(length, 0, 4);
    std::memcpy(destination, &table->m_aEntries[stave], static_cast<std::size_t>(bytes));
    return bytes;
}
