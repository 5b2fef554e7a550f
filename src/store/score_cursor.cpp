/*
 * Moves cursors through the score tree by locking the block of each selected node and unlocking it
 * when the cursor leaves. Moves end in select or unselect, which the public functions mostly wrap
 * with a fixed depth. Children are found through the locked block of their parent, so selection
 * runs from the score part down and unselection from the deepest level up. The cursor's level says
 * which of its index, block and address entries count. Saving, restoring and copying a position
 * work by replaying stored indices.
 */
#include "score_cursor.h"

#include "page_resolution.h"
#include "score_access.h"
#include "stave_block.h"

#include <cstring>

namespace
{

// Number of children of the node that the cursor has selected at the level
// above `depth`; the caller has checked that the cursor reaches it.
int childCount(const ScoreContext* context, const ScoreCursor& c, int depth)
{
    // Score parts hang off the context itself; each deeper level is counted in the node locked
    // above it. A depth outside the named cases is taken as a stave, so callers check the range.
    switch (depth) {
    case CD_SCOREPART:
        return context->m_nScorePartCount;
    case CD_PAGE:
        return c.m_pScorePart->m_nPageCount;
    case CD_SYSTEM:
        return c.m_pPage->m_nSystemCount;
    default:
        return c.m_pSystem->m_nStaveCount;
    }
}

HBLOCK childHandle(const ScoreContext* context, const ScoreCursor& c, int depth, int index)
{
    switch (depth) {
    case CD_SCOREPART:
        return context->m_ahScoreParts[index];
    case CD_PAGE:
        return c.m_pScorePart->m_ahPages[index];
    case CD_SYSTEM:
        return c.m_pPage->m_ahSystems[index];
    default:
        return c.m_pSystem->m_ahStaves[index];
    }
}

void setAddress(ScoreCursor& c, int depth, void* address)
{
    switch (depth) {
    case CD_SCOREPART:
        c.m_pScorePart = static_cast<ScorePart*>(address);
        break;
    case CD_PAGE:
        c.m_pPage = static_cast<ScorePage*>(address);
        break;
    case CD_SYSTEM:
        c.m_pSystem = static_cast<ScoreSystem*>(address);
        break;
    default:
        c.m_pStave = static_cast<std::uint8_t*>(address);
    }
}

// Unlocks the node at `depth` and everything selected below it, and returns the level then
// reached. At level 256, unselecting the page gives up stave, system and page in turn and ends at
// 32. A cursor already at the parent level is left as it is; one above it yields 0.
int unselect(ScoreCursor& c, int depth)
{
    if (c.m_nLevel < ParentLevelOfDepth(depth))
        return 0;
    if (c.m_nLevel == ParentLevelOfDepth(depth))
        return ParentLevelOfDepth(depth);
    // Deeper levels go first: dropping this level alone would leave their blocks locked under a
    // cursor whose level no longer admits them.
    if (depth < CD_STAVE)
        unselect(c, depth + 1);
    platform::BlockUnlock(c.m_ahBlock[depth]);
    setAddress(c, depth, nullptr);
    c.m_ahBlock[depth] = 0;
    c.m_anIndex[depth] = -1;
    c.m_nLevel = ParentLevelOfDepth(depth);
    // The slots belong to the staves of one system, so they must not survive into the next one
    // selected. Changing only the stave keeps them, which lets each stave resume at its own
    // position.
    if (depth == CD_SYSTEM)
        std::memset(c.m_aSlots, 0, sizeof c.m_aSlots);
    return c.m_nLevel;
}

void updatePageImageSize(ScoreContext* context, int cursor)
{
    // Without an effective format that has a page size, the shared g_PageImageSize keeps its
    // former values.
    const PageFormat* format = GetEffectivePageFormat(context, cursor);
    if (format == nullptr || !format->HasPageSize())
        return;
    g_PageImageSize.m_nWidth = format->Width();
    g_PageImageSize.m_nHeight = format->Height();
    // Rows are padded to whole 32-bit units, counted in bytes: a width of 2480 gives 2511 >> 3 =
    // 313, masked to 312, where 310 bytes would hold the pixels at one bit each.
    g_PageImageSize.m_nBytesPerRow = ((format->Width() + 31) >> 3) & 0xFFFC;
}

// Resolves the index, checks it against the parent, and only then gives up the old selection, so a
// refused index leaves the cursor where it was. Selecting the current index again still drops the
// levels below it.
int select(ScoreContext* context, int cursor, int depth, int index)
{
    ScoreCursor* c = GetScoreCursor(context, cursor);
    if (c == nullptr || c->m_nLevel < ParentLevelOfDepth(depth))
        return 0;
    const int current = c->m_anIndex[depth];
    // With nothing selected at this depth, next means child 0. Otherwise -1 from child 3 gives 2,
    // next gives 4, and a step before child 0 is refused.
    if (c->m_nLevel == ParentLevelOfDepth(depth) && index == kSelectNext) {
        index = 0;
    } else {
        if (index < 0)
            index += current;
        if (index == kSelectNext)
            index = current + 1;
        if (index < 0)
            return 0;
    }
    if (index >= childCount(context, *c, depth))
        return 0;

    const HBLOCK handle = childHandle(context, *c, depth, index);
    unselect(*c, depth);
    c->m_anIndex[depth] = static_cast<std::int16_t>(index);
    c->m_ahBlock[depth] = handle;
    void* address = platform::BlockLock(handle);
    // The old selection is already gone when the lock fails, so the cursor stays at the parent
    // level.
    if (address == nullptr) {
        c->m_ahBlock[depth] = 0;
        return 0;
    }
    setAddress(*c, depth, address);
    // The level must be raised before the page size is refreshed, as GetEffectivePageFormat reads
    // through this cursor.
    c->m_nLevel = LevelOfDepth(depth);

    if (depth == CD_PAGE) {
        updatePageImageSize(context, cursor);
    } else if (depth == CD_STAVE) {
        // The slot keeps an offset across stave changes; the pointer is rebuilt from the address
        // that this lock returned.
        StaveIterSlot& slot = c->m_aSlots[index];
        slot.m_pObject = StaveStreamOf(c->m_pStave) + slot.m_nObject;
    }
    return c->m_nLevel;
}

} // namespace

int GetIndexAtDepth(ScoreContext* context, int cursor, int depth)
{
    const ScoreCursor* c = GetScoreCursor(context, cursor);
    if (c == nullptr || depth < CD_SCOREPART || depth > CD_STAVE ||
        c->m_nLevel < LevelOfDepth(depth))
        return -1;
    return c->m_anIndex[depth];
}

int GetChildCountAtDepth(ScoreContext* context, int cursor, int depth)
{
    const ScoreCursor* c = GetScoreCursor(context, cursor);
    if (c == nullptr || depth < CD_SCOREPART || depth > CD_STAVE ||
        c->m_nLevel < ParentLevelOfDepth(depth))
        return -1;
    return childCount(context, *c, depth);
}

namespace
{

// Selects the stored indices from the top; a level stored as -1, or one that
// cannot be selected, is left unselected with everything below it. Returns
// the depth reached + 1 (0 when no score part could be selected).
int selectPath(ScoreContext* context, int cursor, const std::int16_t (&indices)[4])
{
    ScoreCursor* c = GetScoreCursor(context, cursor);
    for (int depth = CD_SCOREPART; depth <= CD_STAVE; ++depth) {
        if (indices[depth] < 0 || select(context, cursor, depth, indices[depth]) == 0) {
            // A refused select leaves the former child selected, so it is dropped here to keep the
            // cursor from standing on a node outside the path. Indices 0, 2, -1, -1 end at page 2,
            // level 64, with result 2.
            unselect(*c, depth);
            return depth;
        }
    }
    return 4;
}

} // namespace

ScoreCursor* GetScoreCursor(ScoreContext* context, int cursor)
{
    if (context == nullptr || cursor < 0 || cursor >= kCursorCount)
        return nullptr;
    return &context->m_aCursors[cursor];
}

int SelectAtDepth(ScoreContext* context, int cursor, int depth, int index)
{
    return depth >= CD_SCOREPART && depth <= CD_STAVE ? select(context, cursor, depth, index) : 0;
}

int UnselectAtDepth(ScoreContext* context, int cursor, int depth)
{
    ScoreCursor* c = GetScoreCursor(context, cursor);
    return c != nullptr && depth >= CD_SCOREPART && depth <= CD_STAVE ? unselect(*c, depth) : 0;
}

int SelectScorePart(ScoreContext* context, int cursor, int index)
{
    return select(context, cursor, CD_SCOREPART, index);
}
int SelectPage(ScoreContext* context, int cursor, int index)
{
    return select(context, cursor, CD_PAGE, index);
}
int SelectSystem(ScoreContext* context, int cursor, int index)
{
    return select(context, cursor, CD_SYSTEM, index);
}
int SelectStave(ScoreContext* context, int cursor, int index)
{
    return select(context, cursor, CD_STAVE, index);
}

int UnselectStave(ScoreContext* context, int cursor)
{
    ScoreCursor* c = GetScoreCursor(context, cursor);
    return c ? unselect(*c, CD_STAVE) : 0;
}
int UnselectSystem(ScoreContext* context, int cursor)
{
    ScoreCursor* c = GetScoreCursor(context, cursor);
    return c ? unselect(*c, CD_SYSTEM) : 0;
}
int UnselectPage(ScoreContext* context, int cursor)
{
    ScoreCursor* c = GetScoreCursor(context, cursor);
    return c ? unselect(*c, CD_PAGE) : 0;
}
int UnselectScorePart(ScoreContext* context, int cursor)
{
    ScoreCursor* c = GetScoreCursor(context, cursor);
    return c ? unselect(*c, CD_SCOREPART) : 0;
}

int ResetCursor(ScoreContext* context, int cursor)
{
    ScoreCursor* c = GetScoreCursor(context, cursor);
    if (c == nullptr)
        return 0;
    // A cursor in use may hold locks, so it is unselected; zeroing it would lose the handles
    // needed to unlock. A level below 16 means nothing is locked and the record can be built
    // afresh.
    if (c->m_nLevel >= SL_SCORE) {
        unselect(*c, CD_SCOREPART);
    } else {
        std::memset(c, 0, sizeof *c);
        for (std::int16_t& index : c->m_anIndex)
            index = -1;
        c->m_nLevel = SL_SCORE;
    }
    return c->m_nLevel;
}

int GetCursorLevel(ScoreContext* context, int cursor)
{
    const ScoreCursor* c = GetScoreCursor(context, cursor);
    return c ? c->m_nLevel : 0;
}

int GetScorePartCount(ScoreContext* context)
{
    return context ? context->m_nScorePartCount : -1;
}
int GetPageCount(ScoreContext* context, int cursor)
{
    return GetChildCountAtDepth(context, cursor, CD_PAGE);
}
int GetSystemCount(ScoreContext* context, int cursor)
{
    return GetChildCountAtDepth(context, cursor, CD_SYSTEM);
}
int GetStaveCount(ScoreContext* context, int cursor)
{
    return GetChildCountAtDepth(context, cursor, CD_STAVE);
}

int GetScorePartIndex(ScoreContext* context, int cursor)
{
    return GetIndexAtDepth(context, cursor, CD_SCOREPART);
}
int GetPageIndex(ScoreContext* context, int cursor)
{
    return GetIndexAtDepth(context, cursor, CD_PAGE);
}
int GetSystemIndex(ScoreContext* context, int cursor)
{
    return GetIndexAtDepth(context, cursor, CD_SYSTEM);
}
int GetStaveIndex(ScoreContext* context, int cursor)
{
    return GetIndexAtDepth(context, cursor, CD_STAVE);
}

int CopyCursorPath(ScoreContext* context, int from, int to)
{
    ScoreCursor* source = GetScoreCursor(context, from);
    if (source == nullptr || GetScoreCursor(context, to) == nullptr)
        return -1;
    // The two cursors must differ, because the indices are read from the source while the target
    // is being moved, and unselecting writes -1 into them.
    const int reached = selectPath(context, to, source->m_anIndex);
    if (reached < 4 || source->m_nLevel < SL_STAVE)
        return -1;
    const int stave = source->m_anIndex[CD_STAVE];
    context->m_aCursors[to].m_aSlots[stave] = source->m_aSlots[stave];
    return 1;
}

StaveIterSlot* GetCurrentIterSlot(ScoreContext* context, int cursor)
{
    ScoreCursor* c = GetScoreCursor(context, cursor);
    if (c == nullptr || c->m_nLevel < SL_STAVE)
        return nullptr;
    return &c->m_aSlots[c->m_anIndex[CD_STAVE]];
}

int SaveCursor(ScoreContext* context, int cursor, CursorMark& mark)
{
    const ScoreCursor* c = GetScoreCursor(context, cursor);
    if (c == nullptr)
        return 0;
    mark = {};
    for (int depth = CD_SCOREPART; depth <= CD_STAVE; ++depth)
        mark.m_anIndex[depth] = c->m_nLevel >= LevelOfDepth(depth) ? c->m_anIndex[depth] : -1;
    if (const StaveIterSlot* slot = GetCurrentIterSlot(context, cursor)) {
        mark.m_nPrevChord = slot->m_nPrevChord;
        mark.m_nChord = slot->m_nChord;
        mark.m_nStem = slot->m_nStem;
        mark.m_nNote = slot->m_nNote;
        mark.m_nPrevObject = slot->m_nPrevObject;
        mark.m_nObject = slot->m_nObject;
        mark.m_nCurrent = slot->m_nObject;
    }
    return 1;
}

int RestoreCursor(ScoreContext* context, int cursor, const CursorMark& mark)
{
    if (GetScoreCursor(context, cursor) == nullptr)
        return 0;
    // The path comes first, since reselecting the system clears the slots; the saved offsets then
    // go into the fresh one. The result is 1 even when the path breaks off early, so
    // GetCursorLevel tells how far it got.
    selectPath(context, cursor, mark.m_anIndex);
    if (StaveIterSlot* slot = GetCurrentIterSlot(context, cursor)) {
        slot->m_nPrevChord = mark.m_nPrevChord;
        slot->m_nChord = mark.m_nChord;
        slot->m_nStem = mark.m_nStem;
        slot->m_nNote = mark.m_nNote;
        slot->m_nPrevObject = mark.m_nPrevObject;
        slot->m_nObject = mark.m_nObject;
        slot->m_pObject = StaveStreamOf(context->m_aCursors[cursor].m_pStave) + mark.m_nCurrent;
    }
    return 1;
}
