// The score object's thin layer over the store: each call makes the header
// current and then makes one store call on this score.

#include "score_core.h"
#include "store/object_stream.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/staff_sync.h"
#include "store/tree_delete.h"
#include "store/tree_insert.h"

#include <algorithm>

namespace
{

constexpr int kCursor0 = 0;

// A caller that gives no rectangle gets an all-zero one, since the store calls take it by value or
// reference and not as a pointer.
SRect rectOrZero(const SRect* rect)
{
    return rect ? *rect : SRect{0, 0, 0, 0};
}

} // namespace

// The leading :: here and below is needed: the method hides the store function of the same name,
// so an unqualified call would find only the method.
int CScoreCore::SelectScorePart(int cursor, int index)
{
    return ::SelectScorePart(current(), cursor, index);
}
int CScoreCore::SelectPage(int cursor, int index)
{
    return ::SelectPage(current(), cursor, index);
}
int CScoreCore::SelectSystem(int cursor, int index)
{
    return ::SelectSystem(current(), cursor, index);
}
int CScoreCore::SelectStave(int cursor, int index)
{
    return ::SelectStave(current(), cursor, index);
}

// The level's place in the code table is the depth passed on: SL_SCORE gives 0 and SL_SYSTEM 3.
// SL_STAVE, at 4, is refused like an unknown code, because nothing below a stave can be
// unselected.
int CScoreCore::UnselectToLevel(int cursor, int level)
{
    const int index = LevelCodeIndex(level);
    if (index < 0 || index > 3)
        return 0;
    return UnselectAtDepth(current(), cursor, index);
}

int CScoreCore::GetScorePartIndex(int cursor) const
{
    return ::GetScorePartIndex(current(), cursor);
}
int CScoreCore::GetPageIndex(int cursor) const
{
    return ::GetPageIndex(current(), cursor);
}
int CScoreCore::GetSystemIndex(int cursor) const
{
    return ::GetSystemIndex(current(), cursor);
}
int CScoreCore::GetStaveIndex(int cursor) const
{
    return ::GetStaveIndex(current(), cursor);
}
int CScoreCore::GetScorePartCount() const
{
    return ::GetScorePartCount(current());
}
int CScoreCore::GetPageCount(int cursor) const
{
    return ::GetPageCount(current(), cursor);
}
int CScoreCore::GetSystemCount(int cursor) const
{
    return ::GetSystemCount(current(), cursor);
}
int CScoreCore::GetStaveCount(int cursor) const
{
    return ::GetStaveCount(current(), cursor);
}

// Last means the last system of the last page of the cursor's score part: with 3 pages and 4
// systems on the third, only page 2, system 3 answers 1. The tests for >= 0 keep an index of -1
// from matching a count of 0 less 1.
int CScoreCore::IsLastSystem(int cursor) const
{
    ScoreContext* context = current();
    const int page = ::GetPageIndex(context, cursor);
    const int system = ::GetSystemIndex(context, cursor);
    return page >= 0 && system >= 0 && page == ::GetPageCount(context, cursor) - 1 &&
           system == ::GetSystemCount(context, cursor) - 1;
}

// Null names are stored as empty ones. As in the other structure edits below, the controllers are
// refreshed only after the store call, because their points are rebuilt from the changed score.
int CScoreCore::InsertScorePart(int where, const char* name, const char* shortName)
{
    const int result = ::InsertScorePart(m_pHeader, current(), where, name ? name : "",
                                         shortName ? shortName : "");
    refreshAfterStructure(result);
    return result;
}

int CScoreCore::DeleteScorePart()
{
    const int result = ::DeleteScorePart(m_pHeader, current());
    refreshAfterStructure(result);
    return result;
}

int CScoreCore::DeleteSystem()
{
    const int result = ::RemoveSystem(m_pHeader, current());
    refreshAfterStructure(result);
    return result;
}

int CScoreCore::InsertSystem(int where, const SRect* rect)
{
    const int result = ::InsertSystem(m_pHeader, current(), where, rectOrZero(rect));
    refreshAfterStructure(result);
    return result;
}

int CScoreCore::InsertStave(int where, const SRect* rect)
{
    const int result = ::InsertStave(current(), where, rectOrZero(rect));
    refreshAfterStructure(result);
    return result;
}

// Cursor 0 must stand on a system or deeper. This is tested before anything is unselected, so a
// refused call leaves the selection as it was. Otherwise the cursor first goes up to the given
// level, and the table is applied from there; the selection is not put back afterwards.
int CScoreCore::ApplyStaffTable(SystemStaffTable* table, int level)
{
    if (GetCursorLevel(current(), kCursor0) < SL_SYSTEM)
        return 0;
    UnselectToLevel(kCursor0, level);
    return ApplySystemStaffTable(m_pHeader, current(), kCursor0, table);
}

int CScoreCore::SetPageFormatAtLevel(const PageFormat& format, int level)
{
    // The result is ignored on purpose of the flow: a level that unselects nothing, such as
    // SL_STAVE, leaves the cursor alone and the format is applied where it stands.
    UnselectToLevel(kCursor0, level);
    return ApplyPageFormat(current(), kCursor0, format);
}

// Without a system the caller's rectangle is still written, as zeros, so the return value is what
// tells a missing system from an empty rectangle.
int CScoreCore::GetSystemRect(int cursor, SRect& rect) const
{
    const SRect* node = ::GetSystemRect(current(), cursor);
    rect = node ? *node : SRect{0, 0, 0, 0};
    return node != nullptr;
}

int CScoreCore::GetStaveRect(int cursor, SRect& rect) const
{
    const SRect* node = ::GetStaveRect(current(), cursor);
    rect = node ? *node : SRect{0, 0, 0, 0};
    return node != nullptr;
}

SPoint CScoreCore::GetStaveOrigin(int cursor) const
{
    const SRect* node = ::GetStaveRect(current(), cursor);
    return node ? SPoint{node->left, node->top} : SPoint{0, 0};
}

// The store returns a pointer to the rectangle it keeps, so assigning through it changes the score
// itself; with no system selected nothing is written.
void CScoreCore::SetSystemRect(int cursor, const SRect& rect)
{
    if (SRect* node = ::GetSystemRect(current(), cursor))
        *node = rect;
}

void CScoreCore::SetStaveRect(int cursor, const SRect& rect)
{
    if (SRect* node = ::GetStaveRect(current(), cursor))
        *node = rect;
}

SystemStaffTable* CScoreCore::GetStaffTable(int cursor) const
{
    return ::GetStaffTable(current(), cursor);
}

// The table belongs to the score part's own node, so the pointer is good only as long as that
// node. The level is tested first because the cursor's score part counts only from SL_SCOREPART
// down.
SystemStaffTable* CScoreCore::GetMasterStaffTable(int cursor) const
{
    ScoreCursor* c = GetScoreCursor(current(), cursor);
    return c && c->m_nLevel >= SL_SCOREPART ? &c->m_pScorePart->m_Master : nullptr;
}

InstrumentTemplateTable* CScoreCore::GetInstrumentTemplates() const
{
    return ::GetInstrumentTemplates(current());
}

StaffTypeTable* CScoreCore::GetStaffTypes() const
{
    return GetScoreContextHeader(current());
}

int CScoreCore::GetStaffEntryPart(int cursor, int n) const
{
    const SystemStaffTable* table = GetStaffTable(cursor);
    if (table == nullptr || n < 0 || n >= table->m_nCount)
        return -1;
    return table->m_aEntries[n].m_bPart;
}

// When several entries carry the same part, the first one wins. A missing table ends the loop at
// once and gives -1.
int CScoreCore::FindStaffEntryOfPart(int cursor, int part) const
{
    const SystemStaffTable* table = GetStaffTable(cursor);
    for (int n = 0; table != nullptr && n < table->m_nCount; ++n)
        if (table->m_aEntries[n].m_bPart == part)
            return n;
    return -1;
}

// An entry's place in the staff table is used as the stave's index in the system, so the two must
// run in the same order. With entries for parts 0, 2 and 5, asking for part 5 selects stave 2 and
// returns 2; asking for part 3 returns -1 and leaves the selected stave alone.
int CScoreCore::SelectStaveOfPart(int cursor, int part)
{
    if (GetCursorLevel(current(), cursor) < SL_SYSTEM)
        return -1;
    const int entry = FindStaffEntryOfPart(cursor, part);
    return entry >= 0 && SelectStave(cursor, entry) != 0 ? entry : -1;
}

StaveHeader* CScoreCore::GetStaveHeader(int cursor) const
{
    return ::GetStaveHeader(current(), cursor);
}

ScorePage* CScoreCore::GetPageNode(int cursor) const
{
    ScoreCursor* c = GetScoreCursor(current(), cursor);
    return c && c->m_nLevel >= SL_PAGE ? c->m_pPage : nullptr;
}

// Reads the selection mark on the node, which is separate from the cursor standing in a score
// part: a cursor inside an unmarked part gives 0.
int CScoreCore::IsScorePartSelected(int cursor) const
{
    ScoreCursor* c = GetScoreCursor(current(), cursor);
    return c && c->m_nLevel >= SL_SCOREPART && (c->m_pScorePart->m_bFlags & kNodeSelected) != 0;
}

// A missing name and an empty one both count as none.
int CScoreCore::HasScorePartName(int cursor) const
{
    const char* name = ::GetScorePartName(current(), cursor);
    return name != nullptr && name[0] != '\0';
}

int CScoreCore::SetPageTag(int cursor, int tag)
{
    return ::SetPageTag(current(), cursor, tag);
}

int CScoreCore::GoToObject(int cursor, int offset)
{
    return ::GoToObject(current(), cursor, offset);
}

int CScoreCore::GetObjectOffset(int cursor) const
{
    return ::GetObjectOffset(current(), cursor);
}

int CScoreCore::NextObjectOffset(int cursor)
{
    return ::NextObjectOffset(current(), cursor);
}

int CScoreCore::GetCurrentChord(int cursor) const
{
    return ::GetCurrentChord(current(), cursor);
}

int CScoreCore::GetCurrentStem(int cursor) const
{
    return ::GetCurrentStem(current(), cursor);
}

int CScoreCore::SetChordCursor(int cursor, int chord, int stem, int note)
{
    return ::SetChordStemNote(current(), cursor, chord, stem, note);
}

int CScoreCore::SetStaveIterator(int prevChord, int chord, int stem, int note, int prevObject,
                                 int offset)
{
    return ::SetStaveIterator(current(), kCursor0, prevChord, chord, stem, note, prevObject,
                              offset);
}
