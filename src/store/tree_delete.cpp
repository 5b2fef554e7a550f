/*
 * Deletes staves, systems, pages and score parts at the tree cursor and keeps the undo data and
 * the other cursors in step. The three larger deletions go through userDelete, which hands
 * DeleteSubtree the function for the next level down, so that a score part ends in single calls of
 * DeleteStave. Stave blocks can be shared between versions, so DeleteStave frees one only when
 * nothing uses it.
 */
#include "tree_delete.h"

#include "part_midi.h"
#include "score_cursor.h"
#include "tree_free.h"
#include "tree_nodes.h"
#include "undo_journal.h"

namespace
{

// Cursors that stood on a deleted node take the sibling now at its index (or
// the last one) and the first child on every deeper level.
void reselect(ScoreContext* context, const DetachedNode& detached, int depth)
{
    for (int n = 0; n < kCursorCount; ++n) {
        if (!detached.cursorWasOn[n])
            continue;
        const int count = GetChildCountAtDepth(context, n, depth);
        if (count <= 0)
            continue;
        // Deleting the last of three nodes gives position 2 with 2 left, so index 1 is selected.
        SelectAtDepth(context, n, depth, std::min(detached.position, count - 1));
        for (int deeper = depth + 1; deeper <= CD_STAVE; ++deeper)
            if (SelectAtDepth(context, n, deeper, 0) == 0)
                break;
    }
}

int userDelete(ScoreHeader* header, ScoreContext* context, int depth, ChildDelete deleteChild)
{
    if (GetCursorLevel(context, kTreeCursor) < LevelOfDepth(depth))
        return 0;
    ClearRedo(header);
    // Deeper selections are dropped first, so the cursor stands on the very node to be deleted.
    UnselectAtDepth(context, kTreeCursor, depth + 1);
    reselect(context, DeleteSubtree(header, context, depth, deleteChild), depth);
    return 1;
}

} // namespace

int DeleteStave(ScoreHeader* header, ScoreContext* context)
{
    if (GetCursorLevel(context, kTreeCursor) != SL_STAVE)
        return 0;
    if (header != nullptr) {
        // Steps that could be redone would name staves of a tree that is about
        // to change: they go first.
        ClearRedo(header);
        if (header->m_Actions.m_nCurrent == header->m_Actions.m_nOldest)
            DropOldestUndo(header);
        // A reference, so each round tests the indices as the previous drop left them.
        const RingIndices& snaps = header->m_Snapshots;
        while (snaps.m_nCurrent == snaps.m_nOldest && header->m_ahSnapshots[snaps.m_nOldest] != 0 &&
               DropOldestUndo(header) != 0) {
        }
    }
    const DetachedNode detached = DetachTreeNode(context, CD_STAVE);
    // Without a header the users cannot be counted, so the block is detached but not freed.
    if (header == nullptr)
        return 1;
    CSharedStaveUsers* shared = CSharedStaveUsers::For(header);
    // Counted after detaching, so this tree's own use is no longer included.
    const int users = shared != nullptr ? shared->UsersAfterDetach(detached.block)
                                        : CountStaveUsersEverywhere(header, detached.block);
    if (users == 0)
        platform::BlockFree(detached.block);
    return 1;
}

int RemoveSystem(ScoreHeader* header, ScoreContext* context)
{
    return userDelete(header, context, CD_SYSTEM, DeleteStave);
}

int RemovePage(ScoreHeader* header, ScoreContext* context)
{
    return userDelete(header, context, CD_PAGE, RemoveSystem);
}

int DeleteScorePart(ScoreHeader* header, ScoreContext* context)
{
    // The last score part cannot be deleted. The level is tested here because the part is read
    // before userDelete makes its own test.
    if (GetScorePartCount(context) <= 1 || GetCursorLevel(context, kTreeCursor) < SL_SCOREPART)
        return 0;
    ReleaseScorePartMidi(context, *context->m_aCursors[kTreeCursor].m_pScorePart);
    return userDelete(header, context, CD_SCOREPART, RemovePage);
}
