#include "tree_delete.h"

#include "part_midi.h"
#include "score_cursor.h"
#include "score_header.h"
#include "stave_walk.h"
#include "tree_nodes.h"
#include "undo_journal.h"

namespace
{

constexpr int kWorkCursor0 = 0;

// Stave users in every version of the score, the scratch version included:
// a block that none of them names any more is reachable from nowhere.
int countUsersEverywhere(ScoreHeader* header, HBLOCK block)
{
    int users = 0;
    ForEachVersion(*header, [&](ScoreContext& context) {
        ForEachStaveHandle(context, [&](HBLOCK stave) { users += stave == block; });
    });
    return users;
}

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
        SelectAtDepth(context, n, depth, std::min(detached.position, count - 1));
        for (int deeper = depth + 1; deeper <= CD_STAVE; ++deeper)
            if (SelectAtDepth(context, n, deeper, 0) == 0)
                break;
    }
}

using ChildDelete = int (*)(ScoreHeader*, ScoreContext*);

// Deletes every child of the node selected in cursor 0 at `depth`, each time
// the first remaining one, then the node itself. Returns its detachment.
DetachedNode deleteSubtree(ScoreHeader* header, ScoreContext* context, int depth,
                           ChildDelete deleteChild)
{
    while (SelectAtDepth(context, kWorkCursor0, depth + 1, 0) != 0) {
        deleteChild(header, context);
        UnselectAtDepth(context, kWorkCursor0, depth + 1);
    }
    const DetachedNode detached = DetachTreeNode(context, depth);
    platform::BlockFree(detached.block);
    return detached;
}

int userDelete(ScoreHeader* header, ScoreContext* context, int depth, ChildDelete deleteChild)
{
    if (GetCursorLevel(context, kWorkCursor0) < LevelOfDepth(depth))
        return 0;
    ClearRedo(header);
    UnselectAtDepth(context, kWorkCursor0, depth + 1);
    reselect(context, deleteSubtree(header, context, depth, deleteChild), depth);
    return 1;
}

int versionDelete(ScoreHeader* header, ScoreContext* context, int depth, ChildDelete deleteChild)
{
    if (GetCursorLevel(context, kWorkCursor0) != LevelOfDepth(depth))
        return 0;
    deleteSubtree(header, context, depth, deleteChild);
    return 1;
}

} // namespace

int DeleteStave(ScoreHeader* header, ScoreContext* context)
{
    if (GetCursorLevel(context, kWorkCursor0) != SL_STAVE)
        return 0;
    if (header != nullptr) {
        // Steps that could be redone would name staves of a tree that is about
        // to change: they go first.
        ClearRedo(header);
        if (header->m_Actions.m_nCurrent == header->m_Actions.m_nOldest)
            DropOldestUndo(header);
        const RingIndices& snaps = header->m_Snapshots;
        while (snaps.m_nCurrent == snaps.m_nOldest && header->m_ahSnapshots[snaps.m_nOldest] != 0 &&
               DropOldestUndo(header) != 0) {
        }
    }
    const DetachedNode detached = DetachTreeNode(context, CD_STAVE);
    if (header != nullptr && countUsersEverywhere(header, detached.block) == 0)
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
    if (GetScorePartCount(context) <= 1 || GetCursorLevel(context, kWorkCursor0) < SL_SCOREPART)
        return 0;
    ReleaseScorePartMidi(context, *context->m_aCursors[kWorkCursor0].m_pScorePart);
    return userDelete(header, context, CD_SCOREPART, RemovePage);
}

int CountStaveUsers(ScoreHeader* header, HBLOCK block)
{
    if (header == nullptr)
        return 0;
    int users = 0;
    ForEachVersion(
        *header,
        [&](ScoreContext& context) {
            ForEachStaveHandle(context, [&](HBLOCK stave) { users += stave == block; });
        },
        false);
    return users;
}

int FreeStaveIfUnshared(ScoreHeader* header, ScoreContext* context)
{
    ScoreCursor* c = GetScoreCursor(context, kWorkCursor0);
    if (c == nullptr || c->m_nLevel != SL_STAVE ||
        CountStaveUsers(header, c->m_ahBlock[CD_STAVE]) != 1)
        return 0;
    platform::BlockFree(DetachTreeNode(context, CD_STAVE).block);
    return 1;
}

int DeleteSystem(ScoreHeader* header, ScoreContext* context)
{
    if (GetCursorLevel(context, kWorkCursor0) < SL_SYSTEM || header == nullptr)
        return 0;
    UnselectStave(context, kWorkCursor0);
    if ((header->m_wJournalFlags & kJournalKeepStaves) == 0) {
        for (int stave = 0; SelectStave(context, kWorkCursor0, stave) != 0;) {
            if (FreeStaveIfUnshared(header, context) == 0) {
                UnselectStave(context, kWorkCursor0);
                ++stave;
            }
        }
    }
    // The staves still named here belong to other versions as well.
    platform::BlockFree(DetachTreeNode(context, CD_SYSTEM).block);
    return 1;
}

int DeletePage(ScoreHeader* header, ScoreContext* context)
{
    return versionDelete(header, context, CD_PAGE, DeleteSystem);
}

int DropScorePart(ScoreHeader* header, ScoreContext* context)
{
    return versionDelete(header, context, CD_SCOREPART, DeletePage);
}
