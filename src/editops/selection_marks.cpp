/*
 * Writes the selection into the score tree as mark bits and answers questions about it. Marking
 * runs top-down through cursor 0: each node's byte is set or cleared, then its children are
 * visited down to the stave records, so a marked container has marked contents. The stem query
 * reads the same bits through the tree's handles and moves no cursor. Classification scans with
 * the work cursor, after cursor 0's path has been copied into it. The remaining functions place a
 * cursor by path, by running system number or by the nearest stave to a page y.
 */
#include "editops/selection_marks.h"

#include "editops/stream_records.h"
#include "store/locked_node.h"
#include "store/records/record_view.h"
#include "store/score_access.h"
#include "store/score_cursor.h"
#include "store/stave_block.h"
#include "store/vov_object.h"

#include <algorithm>

namespace
{

// Setting a mark leaves the holds-selection bit as it was; only clearing can remove it, and only
// where the caller says that the node has one. Pages and systems pass true. Score parts and staves
// pass false, so that bit of their leading byte is not touched.
void markNodeByte(std::uint8_t& leading, bool on, bool holdsSelection)
{
    if (on) {
        leading |= kNodeSelected;
        return;
    }
    leading &= static_cast<std::uint8_t>(~kNodeSelected);
    if (holdsSelection)
        leading &= static_cast<std::uint8_t>(~kHoldsSelection);
}

// Each marker works on the node cursor 0 has selected at its level and moves
// cursor 0 through the children; the caller puts cursor 0 back.
void markStave(ScoreContext* context, bool on)
{
    std::uint8_t* block = context->m_aCursors[kPositionCursor].m_pStave;
    markNodeByte(StaveNodeByte(block), on, false);
    MarkStaveObjects(block, on);
}

// The mark is carried down to the stave records, so unmarking a system also clears marks that were
// set on single staves or records inside it. A stave that cannot be selected is skipped and the
// ones after it are still handled.
void markSystem(ScoreContext* context, bool on)
{
    markNodeByte(context->m_aCursors[kPositionCursor].m_pSystem->m_abKept[0], on, true);
    const int staves = GetStaveCount(context, kPositionCursor);
    for (int n = 0; n < staves; ++n)
        if (SelectStave(context, kPositionCursor, n) != 0)
            markStave(context, on);
}

void markPage(ScoreContext* context, bool on)
{
    markNodeByte(context->m_aCursors[kPositionCursor].m_pPage->m_abKept[0], on, true);
    const int systems = GetSystemCount(context, kPositionCursor);
    for (int n = 0; n < systems; ++n)
        if (SelectSystem(context, kPositionCursor, n) != 0)
            markSystem(context, on);
}

void markScorePart(ScoreContext* context, bool on)
{
    markNodeByte(context->m_aCursors[kPositionCursor].m_pScorePart->m_bFlags, on, false);
    const int pages = GetPageCount(context, kPositionCursor);
    for (int n = 0; n < pages; ++n)
        if (SelectPage(context, kPositionCursor, n) != 0)
            markPage(context, on);
}

// Tests the selected bit alone: a page or system that merely holds marked records does not count
// as marked.
bool isMarkedNode(std::uint8_t leading)
{
    return (leading & kNodeSelected) != 0;
}

// Records that FirstSelectedObject passes over: they belong to the staff's
// frame, not to its content.
bool isFrameRecord(const std::uint8_t* record)
{
    // These records do get marked along with the rest of a stave, so without this filter a stave
    // whose only marks are on a barline or key signature would count as staff content.
    switch (GetObjectType(record)) {
    case OT_BARL:
    case OT_KYSG:
    case OT_SBEG:
    case OT_SEND:
    case OT_REPE:
    case OT_REPT:
    case OT_REPT_END:
        return true;
    default:
        return false;
    }
}

// Whether the stave block holds a stem that counts: any stem in a wholly
// marked system, else a marked one. A stave-end record or an unknown tag
// ends the stave.
bool staveHasStem(const std::uint8_t* block, bool systemMarked)
{
    bool found = false;
    ForEachStreamRecord(block, 0, [&](int, const std::uint8_t* record) {
        const int type = GetObjectType(record);
        if (type < 0 || type == OT_SEND)
            return false;
        // Overwritten for each record, but the walk stops at the first hit, so the last value is
        // the answer. When the stave-end record stops the walk, it is still false.
        found = type == OT_STEM && (systemMarked || IsRecordMarked(record));
        return !found;
    });
    return found;
}

// Whether any of the children named by `handles` holds a stem that counts,
// each read by `holds`; a child that cannot be reached ends the search among
// its siblings, as a cursor that cannot select it would.
template <typename Node, typename Holds>
bool anyChildHoldsStem(const HBLOCK* handles, int count, Holds holds)
{
    for (int i = 0; i < count; ++i) {
        bool found = false;
        // Two results are kept apart here: the return value of WithNodeRead says whether the child
        // was reached, while `found` carries the answer of `holds` out of the callback.
        if (!WithNodeRead<Node>(handles[i], [&](const Node& child) { found = holds(child); }))
            return false;
        if (found)
            return true;
    }
    return false;
}

bool systemHasStem(const ScoreSystem& system)
{
    const bool systemMarked = isMarkedNode(system.m_abKept[0]);
    // A stave is a raw byte block, so its node type is a byte and the address of the referenced
    // byte is the start of the block.
    return anyChildHoldsStem<std::uint8_t>(
        system.m_ahStaves, system.m_nStaveCount, [systemMarked](const std::uint8_t& block) {
            // In an unmarked system a stave without its own mark is dismissed here, before any of
            // its records are read.
            return (systemMarked || isMarkedNode(StaveNodeByte(&block))) &&
                   staveHasStem(&block, systemMarked);
        });
}

// The page's own mark is not consulted: markPage hands its mark on to the systems, and the
// system's mark is what decides whether unmarked stems count.
bool pageHasStem(const ScorePage& page)
{
    return anyChildHoldsStem<ScoreSystem>(page.m_ahSystems, page.m_nSystemCount, systemHasStem);
}

// The system of cursor `cursor` holds staff content: its anchor (leftmost
// page x of the marked staves' first selected records, middle of the first
// such stave); cursor is left on the last such stave. False when none.
bool staffContentAnchor(ScoreContext* context, int cursor, SPoint& anchor)
{
    bool found = false;
    const int staves = GetStaveCount(context, cursor);
    int lastStave = -1;
    for (int n = 0; n < staves; ++n) {
        if (SelectStave(context, cursor, n) == 0)
            continue;
        std::uint8_t* block = context->m_aCursors[cursor].m_pStave;
        if (!isMarkedNode(StaveNodeByte(block)))
            continue;
        const int first = FirstSelectedObject(block);
        if (first < 0)
            continue;
        const SRect& staff = StaveHeaderOf(block)->m_rcStaff;
        const auto* record = reinterpret_cast<const VovObject*>(StaveStreamOf(block) + first);
        // Record boxes are relative to the stave, so the staff's left turns them into page x:
        // staff left 50 and box left 30 give 80. For a record with a part tag the box is ignored
        // and the staff's left itself is used.
        const int x = staff.left + (IsPartTag(record->m_szTag) ? 0 : record->m_rcBox.left);
        // Only the first stave found sets y, rounded up at a half: top 100 and bottom 141 give
        // 121. Later staves can only lower x.
        if (!found)
            anchor = {x, (staff.top + staff.bottom + 1) >> 1};
        anchor.x = std::min(anchor.x, x);
        found = true;
        lastStave = n;
    }
    // The loop may have moved on to staves without content, so the last one that counted is
    // selected again; ClassifySelection saves that position.
    if (found)
        SelectStave(context, cursor, lastStave);
    return found;
}

} // namespace

void MarkStaveObjects(std::uint8_t* staveBlock, bool on)
{
    // The callback never asks to stop, so frame records such as barlines are marked too, and the
    // walk's own end conditions are the only limit.
    ForEachStreamRecord(staveBlock, 0, [on](int, std::uint8_t* record) {
        if (on)
            RecordHeaderOf(record).m_bFlags |= kObjSelected;
        else
            RecordHeaderOf(record).m_bFlags &= static_cast<std::uint8_t>(~kObjSelected);
        return true;
    });
}

int FirstSelectedObject(const std::uint8_t* staveBlock)
{
    int first = -1;
    ForEachStreamRecord(staveBlock, 0,
                        [&first](int offset, const std::uint8_t* record) {
                            if (IsRecordMarked(record) && !isFrameRecord(record))
                                first = offset;
                            return first < 0;
                        });
    return first;
}

int SetSelectionFlags(ScoreContext* context, int level, bool on)
{
    const int depth = GetCursorLevel(context, kPositionCursor);
    // Level codes grow with depth, so one comparison is enough: a cursor at a page (64) cannot
    // mark a system (128), but it can mark its score part (32).
    if (depth < level)
        return depth;
    CursorMark mark{};
    SaveCursor(context, kPositionCursor, mark);
    switch (level) {
    case SL_SCORE:
        for (int n = 0; n < context->m_nScorePartCount; ++n)
            if (SelectScorePart(context, kPositionCursor, n) != 0)
                markScorePart(context, on);
        break;
    case SL_SCOREPART:
        markScorePart(context, on);
        break;
    case SL_PAGE:
        markPage(context, on);
        break;
    case SL_SYSTEM:
        markSystem(context, on);
        break;
    case SL_STAVE:
        markStave(context, on);
        break;
    default:
        break;
    }
    RestoreCursor(context, kPositionCursor, mark);
    return GetCursorLevel(context, kPositionCursor);
}

// Goes down from the score part through pages and systems to staves, and stops at the first stem
// that counts. Without a selected score part the answer is false.
bool SelectionHasStems(ScoreContext* context)
{
    if (GetCursorLevel(context, kPositionCursor) < SL_SCOREPART)
        return false;
    // Read through the tree's handles, not by moving cursor 0 there and
    // back: the states of several commands ask this of the whole score part
    // at every refresh, and a cursor's selection locks every node for
    // writing, so each refresh would have made every stave look changed to
    // the next undo snapshot.
    const ScorePart& part = *context->m_aCursors[kPositionCursor].m_pScorePart;
    return anyChildHoldsStem<ScorePage>(part.m_ahPages, part.m_nPageCount, pageHasStem);
}

bool SelectPathOfCursor(ScoreContext* context, int to, int from)
{
    ScoreCursor* source = GetScoreCursor(context, from);
    if (source == nullptr || GetScoreCursor(context, to) == nullptr)
        return false;
    // Works from the top down because each index is meaningful only under the parent just
    // selected. On failure, `to` keeps the levels selected so far.
    for (int depth = CD_SCOREPART; depth <= CD_STAVE; ++depth) {
        if (source->m_nLevel < LevelOfDepth(depth))
            return false;
        if (SelectAtDepth(context, to, depth, source->m_anIndex[depth]) == 0)
            return false;
    }
    return true;
}

void DescendCursorToStave(ScoreContext* context, int cursor)
{
    const ScoreCursor* c = GetScoreCursor(context, cursor);
    if (c == nullptr)
        return;
    // `c` points at the live cursor, so its level is read afresh after each selection. Levels
    // already selected keep their index: a cursor at a page gets only system 0 and stave 0.
    for (int depth = CD_SCOREPART; depth <= CD_STAVE; ++depth)
        if (c->m_nLevel < LevelOfDepth(depth) && SelectAtDepth(context, cursor, depth, 0) == 0)
            return;
}

int ClassifySelection(ScoreContext* context, SPoint& anchor)
{
    anchor = {-1, -1};
    if (!SelectPathOfCursor(context, kWorkCursor, kPositionCursor) ||
        GetCursorLevel(context, kWorkCursor) < SL_STAVE)
        return SK_NONE;
    int kind = SK_NONE;
    SPoint systemAnchor{-1, -1};
    SPoint contentAnchor{-1, -1};
    bool contentFound = false;
    CursorMark contentStave{};
    // The loop goes on after a marked page, because a later score part may be marked and outranks
    // it. The page loop is then not entered again, as `kind` has already reached SK_PAGE.
    for (int sp = 0; sp < context->m_nScorePartCount && kind < SK_SCORE_PART; ++sp) {
        if (SelectScorePart(context, kWorkCursor, sp) == 0)
            break;
        if (isMarkedNode(context->m_aCursors[kWorkCursor].m_pScorePart->m_bFlags)) {
            kind = SK_SCORE_PART;
            break;
        }
        const int pages = GetPageCount(context, kWorkCursor);
        for (int p = 0; p < pages && kind < SK_PAGE; ++p) {
            if (SelectPage(context, kWorkCursor, p) == 0)
                break;
            if (isMarkedNode(context->m_aCursors[kWorkCursor].m_pPage->m_abKept[0])) {
                kind = SK_PAGE;
                break;
            }
            const int systems = GetSystemCount(context, kWorkCursor);
            for (int s = 0; s < systems; ++s) {
                if (SelectSystem(context, kWorkCursor, s) == 0)
                    break;
                const ScoreSystem* system = context->m_aCursors[kWorkCursor].m_pSystem;
                if (isMarkedNode(system->m_abKept[0])) {
                    // Tested before `kind` is raised, so only the first marked system sets the
                    // anchor, even when staff content was found earlier.
                    if (kind < SK_SYSTEM)
                        systemAnchor = {system->m_rcSystem.left, system->m_rcSystem.top};
                    kind = std::max(kind, static_cast<int>(SK_SYSTEM));
                } else if (kind < SK_SYSTEM && !contentFound &&
                           staffContentAnchor(context, kWorkCursor, contentAnchor)) {
                    contentFound = true;
                    // The scan continues in search of a larger kind and moves the work cursor
                    // away, so the content stave is saved here and restored at the end if staff
                    // content remains the result.
                    SaveCursor(context, kWorkCursor, contentStave);
                    kind = SK_STAFF_CONTENT;
                }
            }
        }
    }
    if (kind == SK_SYSTEM)
        anchor = systemAnchor;
    if (kind == SK_STAFF_CONTENT) {
        anchor = contentAnchor;
        RestoreCursor(context, kWorkCursor, contentStave);
    }
    return kind;
}

int GetSystemNumber(ScoreContext* context)
{
    const ScoreCursor* c = GetScoreCursor(context, kPositionCursor);
    if (c == nullptr || c->m_nLevel < SL_SYSTEM)
        return -1;
    const int scorePart = c->m_anIndex[CD_SCOREPART];
    const int page = c->m_anIndex[CD_PAGE];
    // Starts from the index within the page and adds the systems of all earlier pages. With index
    // 2 and earlier pages of 4 and 5 systems the number is 11.
    int number = c->m_anIndex[CD_SYSTEM];
    for (int sp = 0; sp <= scorePart; ++sp) {
        if (SelectScorePart(context, kWorkCursor, sp) == 0)
            break;
        // Earlier score parts count with all their pages, the cursor's own only with the pages
        // before the current one.
        const int pages = sp < scorePart ? GetPageCount(context, kWorkCursor) : page;
        for (int p = 0; p < pages; ++p)
            if (SelectPage(context, kWorkCursor, p) != 0)
                number += GetSystemCount(context, kWorkCursor);
    }
    SelectPathOfCursor(context, kWorkCursor, kPositionCursor);
    return number;
}

int GoToSystemNumber(ScoreContext* context, int n)
{
    if (n < 0)
        return 0;
    for (int sp = 0; sp < context->m_nScorePartCount; ++sp) {
        if (SelectScorePart(context, kPositionCursor, sp) == 0)
            return 0;
        const int pages = GetPageCount(context, kPositionCursor);
        for (int p = 0; p < pages; ++p) {
            if (SelectPage(context, kPositionCursor, p) == 0)
                return 0;
            const int systems = GetSystemCount(context, kPositionCursor);
            if (n < systems) {
                if (SelectSystem(context, kPositionCursor, n) == 0)
                    return 0;
                SelectStave(context, kPositionCursor, 0);
                return 1;
            }
            // What is left of `n` is relative to the next page: 11 becomes 7 after a page of 4
            // systems and 2 after a page of 5, which is then the index on the third page.
            n -= systems;
        }
    }
    return 0;
}

namespace
{

SRect staveRectAt(ScoreContext* context, int stave)
{
    if (SelectStave(context, kPositionCursor, stave) == 0)
        return {0, 0, 0, 0};
    return StaveHeaderOf(context->m_aCursors[kPositionCursor].m_pStave)->m_rcStaff;
}

// Selects the stave of cursor 0's system nearest to y; false when a stave
// cannot be selected.
bool selectStaveInSystem(ScoreContext* context, int y)
{
    const int staves = GetStaveCount(context, kPositionCursor);
    if (staves <= 0)
        return false;
    for (int n = 0; n < staves; ++n) {
        const SRect rect = staveRectAt(context, n);
        // A failed selection yields an all-zero rectangle, which cannot be told from a real one by
        // its values, so the cursor's level is checked instead.
        if (GetCursorLevel(context, kPositionCursor) < SL_STAVE)
            return false;
        if (y <= rect.bottom) {
            // Relies on the staves being ordered from top to bottom. A y above the first stave
            // also takes that stave, which staveRectAt has already selected.
            if (y >= rect.top || n == 0)
                return true;
            const SRect above = staveRectAt(context, n - 1);
            // Between two staves the nearer one wins and a tie goes to the lower: with a gap from
            // 100 to 140, y 120 takes the lower stave and 119 the upper. Reading the upper
            // rectangle moved the cursor, so either choice is selected again.
            const bool lower = y - above.bottom >= rect.top - y;
            return SelectStave(context, kPositionCursor, lower ? n : n - 1) != 0;
        }
    }
    return SelectStave(context, kPositionCursor, staves - 1) != 0;
}

} // namespace

// Only y matters; `point.x` is not read.
int SelectStaveAtPoint(ScoreContext* context, SPoint point)
{
    const int systems = GetSystemCount(context, kPositionCursor);
    if (systems < 0)
        return 0;
    if (systems == 0)
        return 1;
    int previousBottom = 0;
    for (int s = 0; s < systems; ++s) {
        if (SelectSystem(context, kPositionCursor, s) == 0)
            return 0;
        const SRect rect = context->m_aCursors[kPositionCursor].m_pSystem->m_rcSystem;
        // In the gap between two systems the nearer one wins. With a gap from 300 to 400, y 349
        // goes to the last stave of the upper system; 350 is a tie and falls through to the lower
        // system.
        if (point.y < rect.top && s > 0 && point.y - previousBottom < rect.top - point.y) {
            if (SelectSystem(context, kPositionCursor, s - 1) == 0)
                return 0;
            return SelectStave(context, kPositionCursor, GetStaveCount(context, kPositionCursor) - 1) != 0;
        }
        if (point.y <= rect.bottom)
            return selectStaveInSystem(context, point.y) ? 1 : 0;
        previousBottom = rect.bottom;
    }
    // The point lies below every system; the cursor is still on the last one, whose last stave is
    // taken.
    return SelectStave(context, kPositionCursor, GetStaveCount(context, kPositionCursor) - 1) != 0;
}
