/*
 * Changes a parent's child array and brings the version's cursors in step with it. Insertion
 * checks for refusal, gets the block, opens a gap in the handles, shifts the other cursors and
 * only then selects the new child. Removal goes the other way: cursors leave the node first, then
 * the gap is closed. Cursor 0 names the parent in both, so it must reach that level beforehand.
 */
#include "tree_nodes.h"

#include "score_cursor.h"
#include "score_header.h"

#include <algorithm>

namespace
{

constexpr int kCapacity[4] = {kMaxScoreParts, kMaxPages, kMaxSystems, kMaxStaves};

// Other cursors under the same parent keep their nodes: indices at and after
// the new position move up. The per-stave iteration slots of every cursor on
// the system, cursor 0's included, move up with their staves.
void shiftForInsert(ScoreContext* context, int depth, int position)
{
    const ScoreCursor& inserting = context->m_aCursors[kTreeCursor];
    for (int n = 0; n < kCursorCount; ++n) {
        ScoreCursor& c = context->m_aCursors[n];
        if (!UnderSameParent(c, inserting, depth))
            continue;
        // With position 1, cursors on children 0, 1 and 2 end on 0, 2 and 3. Cursor 0 is left out
        // because InsertTreeNode selects the new child in it afterwards.
        if (n != kTreeCursor && c.m_nLevel > ParentLevelOfDepth(depth) &&
            c.m_anIndex[depth] >= position)
            ++c.m_anIndex[depth];
        if (depth == CD_STAVE) {
            std::copy_backward(c.m_aSlots + position, c.m_aSlots + kMaxStaves - 1,
                               c.m_aSlots + kMaxStaves);
            c.m_aSlots[position] = StaveIterSlot{};
        }
    }
}

} // namespace

TreeChildren GetTreeChildren(ScoreContext* context, const ScoreCursor& c, int depth)
{
    switch (depth) {
    case CD_SCOREPART:
        return {&context->m_nScorePartCount, context->m_ahScoreParts};
    case CD_PAGE:
        return {&c.m_pScorePart->m_nPageCount, c.m_pScorePart->m_ahPages};
    case CD_SYSTEM:
        return {&c.m_pPage->m_nSystemCount, c.m_pPage->m_ahSystems};
    default:
        return {&c.m_pSystem->m_nStaveCount, c.m_pSystem->m_ahStaves};
    }
}

bool UnderSameParent(const ScoreCursor& other, const ScoreCursor& reference, int depth)
{
    if (depth == CD_SCOREPART)
        return true;
    // The level is tested first, as the handle above `depth` counts only for a cursor that reaches
    // it.
    return other.m_nLevel >= ParentLevelOfDepth(depth) &&
           other.m_ahBlock[depth - 1] == reference.m_ahBlock[depth - 1];
}

bool InsertTreeNode(ScoreContext* context, int depth, int where, std::size_t bytes, HBLOCK block)
{
    ScoreCursor* c = GetScoreCursor(context, kTreeCursor);
    if (c == nullptr || c->m_nLevel < ParentLevelOfDepth(depth))
        return false;
    TreeChildren children = GetTreeChildren(context, *c, depth);
    const int count = *children.count;
    if (count == 0)
        where = 0;
    if ((c->m_nLevel == ParentLevelOfDepth(depth) && where != 0) || count >= kCapacity[depth])
        return false;
    // With child 2 selected, a positive `where` gives 3; a negative one gives 2 and moves the
    // selected child to 3. This is worked out before the unselect below, while the index still
    // stands.
    const int position = where == 0 ? 0 : where > 0 ? c->m_anIndex[depth] + 1 : c->m_anIndex[depth];

    UnselectAtDepth(context, kTreeCursor, depth);
    if (block == 0) {
        block = platform::BlockAlloc(bytes);
        // Nothing has been placed yet, so the tree is unchanged, but cursor 0 now stands at the
        // parent's level.
        if (block == 0) {
            ReportStoreAllocationFailure();
            return false;
        }
    }
    std::copy_backward(children.handles + position, children.handles + count,
                       children.handles + count + 1);
    children.handles[position] = block;
    ++*children.count;
    shiftForInsert(context, depth, position);
    return SelectAtDepth(context, kTreeCursor, depth, position) != 0;
}

DetachedNode DetachTreeNode(ScoreContext* context, int depth)
{
    // A copy, because the loop unselects the node in cursor 0 first and still has to compare the
    // later cursors with where it stood.
    const ScoreCursor reference = context->m_aCursors[kTreeCursor];
    DetachedNode detached{0, {}, reference.m_anIndex[depth]};
    const int position = detached.position;
    for (int n = 0; n < kCursorCount; ++n) {
        ScoreCursor& c = context->m_aCursors[n];
        if (!UnderSameParent(c, reference, depth))
            continue;
        if (c.m_nLevel >= LevelOfDepth(depth)) {
            if (c.m_anIndex[depth] == position) {
                UnselectAtDepth(context, n, depth);
                detached.cursorWasOn[n] = true;
            } else if (c.m_anIndex[depth] > position) {
                --c.m_anIndex[depth];
            }
        }
        if (depth == CD_STAVE) {
            std::copy(c.m_aSlots + position + 1, c.m_aSlots + kMaxStaves, c.m_aSlots + position);
            c.m_aSlots[kMaxStaves - 1] = StaveIterSlot{};
        }
    }
    // Cursor 0 has only dropped to the parent's level, so the parent's array can still be reached
    // through it.
    TreeChildren children = GetTreeChildren(context, context->m_aCursors[kTreeCursor], depth);
    detached.block = children.handles[position];
    std::copy(children.handles + position + 1, children.handles + *children.count,
              children.handles + position);
    --*children.count;
    children.handles[*children.count] = 0;
    return detached;
}
