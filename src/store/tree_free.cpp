#include "tree_free.h"

#include "score_cursor.h"
#include "score_header.h"
#include "stave_walk.h"
#include "tree_nodes.h"

namespace
{

constexpr int kWorkCursor0 = 0;

int versionDelete(ScoreHeader* header, ScoreContext* context, int depth, ChildDelete deleteChild)
{
    if (GetCursorLevel(context, kWorkCursor0) != LevelOfDepth(depth))
        return 0;
    DeleteSubtree(header, context, depth, deleteChild);
    return 1;
}

} // namespace

int CountStaveUsersEverywhere(ScoreHeader* header, HBLOCK block)
{
    int users = 0;
    ForEachVersion(*header, [&](ScoreContext& context) {
        ForEachStaveHandle(context, [&](HBLOCK stave) { users += stave == block; });
    });
    return users;
}

DetachedNode DeleteSubtree(ScoreHeader* header, ScoreContext* context, int depth,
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
