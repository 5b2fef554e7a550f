/*
 * Frees a version's nodes from the bottom up: children are detached and freed first, then the node
 * that held them. System, page and score part blocks are freed outright, while a stave block goes
 * only when the count of staves naming it shows that its last user is leaving. That count comes
 * from a walk of the versions or from a table taken once and reduced as staves go. Cursor 0
 * carries the position, so a step starts at the level where the one before left it.
 */
#include "tree_free.h"

#include "score_cursor.h"
#include "score_header.h"
#include "stave_walk.h"
#include "tree_nodes.h"

#include <algorithm>
#include <vector>

namespace
{

// The shared counts open on this thread, outermost first.
thread_local std::vector<CSharedStaveUsers*> t_sharedStaveUsers;

// Frees the system selected in cursor 0 with every stave no other version
// uses (all staves stay when the journal keeps them). `users`, when given,
// answers how many staves of the ring use a block; otherwise the ring is
// walked for each stave.
int freeSystem(ScoreHeader* header, ScoreContext* context, CStaveUsers* users)
{
    if (GetCursorLevel(context, kTreeCursor) < SL_SYSTEM || header == nullptr)
        return 0;
    UnselectStave(context, kTreeCursor);
    if ((header->m_wJournalFlags & kJournalKeepStaves) == 0) {
        // Freeing a stave moves the next one down to the same index, so `stave` advances only past
        // a kept one: with staves A, B, C and B shared, it visits 0, 0, 1 and leaves B.
        for (int stave = 0; SelectStave(context, kTreeCursor, stave) != 0;) {
            const HBLOCK block = context->m_aCursors[kTreeCursor].m_ahBlock[CD_STAVE];
            const int count =
                users != nullptr ? users->Count(block) : CountStaveUsers(header, block);
            // The stave leaves with its system whether or not its block is freed, so its use comes
            // off once the count is read; a later stave naming the same block then sees the lower
            // number.
            if (users != nullptr)
                users->Forget(block);
            if (count == 1) {
                platform::BlockFree(DetachTreeNode(context, CD_STAVE).block);
            } else {
                UnselectStave(context, kTreeCursor);
                ++stave;
            }
        }
    }
    // The staves still named here belong to other versions as well.
    platform::BlockFree(DetachTreeNode(context, CD_SYSTEM).block);
    return 1;
}

int versionDelete(ScoreHeader* header, ScoreContext* context, int depth, ChildDelete deleteChild)
{
    if (GetCursorLevel(context, kTreeCursor) != LevelOfDepth(depth))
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

void FreeStavesNamedOnlyBy(ScoreHeader& header, ScoreContext& version)
{
    // Seeding the map with this version's handles limits the count to blocks it could free, and
    // one key per block frees it at most once. `version` must be among the versions walked, as a
    // count of 1 is taken for its own use; a block that another version names too reaches 2 and
    // stays.
    std::unordered_map<HBLOCK, int> users;
    ForEachStaveHandle(version, [&users](HBLOCK stave) { users.emplace(stave, 0); });
    ForEachVersion(header, [&users](ScoreContext& context) {
        ForEachStaveHandle(context, [&users](HBLOCK stave) {
            if (const auto it = users.find(stave); it != users.end())
                ++it->second;
        });
    });
    for (const auto& [stave, count] : users) {
        if (count == 1)
            platform::BlockFree(stave);
    }
}

DetachedNode DeleteSubtree(ScoreHeader* header, ScoreContext* context, int depth,
                           ChildDelete deleteChild)
{
    // Index 0 is the first remaining child after each deletion. `deleteChild` must really remove
    // it: if it refused, the same child would be selected again without end.
    while (SelectAtDepth(context, kTreeCursor, depth + 1, 0) != 0) {
        deleteChild(header, context);
        UnselectAtDepth(context, kTreeCursor, depth + 1);
    }
    const DetachedNode detached = DetachTreeNode(context, depth);
    platform::BlockFree(detached.block);
    // The block handle in the result is already freed; only the position and the cursor marks are
    // still of use.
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
    ScoreCursor* c = GetScoreCursor(context, kTreeCursor);
    if (c == nullptr || c->m_nLevel != SL_STAVE ||
        CountStaveUsers(header, c->m_ahBlock[CD_STAVE]) != 1)
        return 0;
    platform::BlockFree(DetachTreeNode(context, CD_STAVE).block);
    return 1;
}

int DeleteSystem(ScoreHeader* header, ScoreContext* context)
{
    return freeSystem(header, context, nullptr);
}

int DeletePage(ScoreHeader* header, ScoreContext* context)
{
    return versionDelete(header, context, CD_PAGE, DeleteSystem);
}

int DropScorePart(ScoreHeader* header, ScoreContext* context)
{
    // DeletePage accepts only a cursor at exactly page level, which is where DeleteSubtree puts it
    // before each call.
    return versionDelete(header, context, CD_SCOREPART, DeletePage);
}

CStaveUsers::CStaveUsers(ScoreHeader& header, bool withScratch)
{
    ForEachVersion(
        header,
        [this](ScoreContext& context) {
            ForEachStaveHandle(context, [this](HBLOCK stave) { ++m_counts[stave]; });
        },
        withScratch);
}

int CStaveUsers::Count(HBLOCK block) const
{
    const auto it = m_counts.find(block);
    return it != m_counts.end() ? it->second : 0;
}

void CStaveUsers::Forget(HBLOCK block)
{
    const auto it = m_counts.find(block);
    // A block whose count is used up is erased and then looks like one never counted: Count gives
    // 0 for both.
    if (it != m_counts.end() && --it->second <= 0)
        m_counts.erase(it);
}

void FreeVersionTree(ScoreHeader* header, ScoreContext* context)
{
    if (header == nullptr || context == nullptr)
        return;
    // Must be counted before the first stave goes and with this version's own staves included,
    // because freeSystem reads 1 as the use that is just ending.
    CStaveUsers users(*header);
    ResetCursor(context, kTreeCursor);
    // As DeleteSubtree, level by level, with the users counted once.
    while (SelectAtDepth(context, kTreeCursor, CD_SCOREPART, 0) != 0) {
        while (SelectAtDepth(context, kTreeCursor, CD_PAGE, 0) != 0) {
            while (SelectAtDepth(context, kTreeCursor, CD_SYSTEM, 0) != 0) {
                // Cannot refuse here, as the header was checked above and cursor 0 has just
                // reached a system; so each turn removes one system and the loop ends.
                freeSystem(header, context, &users);
                UnselectAtDepth(context, kTreeCursor, CD_SYSTEM);
            }
            platform::BlockFree(DetachTreeNode(context, CD_PAGE).block);
            UnselectAtDepth(context, kTreeCursor, CD_PAGE);
        }
        platform::BlockFree(DetachTreeNode(context, CD_SCOREPART).block);
        UnselectAtDepth(context, kTreeCursor, CD_SCOREPART);
    }
}

CSharedStaveUsers::CSharedStaveUsers(ScoreHeader& header) : m_Header(header)
{
    t_sharedStaveUsers.push_back(this);
}

CSharedStaveUsers::~CSharedStaveUsers()
{
    std::erase(t_sharedStaveUsers, this);
}

CSharedStaveUsers* CSharedStaveUsers::For(const ScoreHeader* header)
{
    const auto it = std::find_if(t_sharedStaveUsers.begin(), t_sharedStaveUsers.end(),
                                 [header](const CSharedStaveUsers* scope) {
                                     return &scope->m_Header == header;
                                 });
    return it != t_sharedStaveUsers.end() ? *it : nullptr;
}

CSharedStaveUsers::RingState CSharedStaveUsers::stateOf(const ScoreHeader& header)
{
    RingState state;
    state.oldest = header.m_nOldestSlot;
    state.newest = header.m_nNewestSlot;
    std::copy(std::begin(header.m_ahVersions), std::end(header.m_ahVersions), state.handles);
    std::copy(std::begin(header.m_apVersions), std::end(header.m_apVersions), state.versions);
    return state;
}

int CSharedStaveUsers::UsersAfterDetach(HBLOCK block)
{
    // To be called once the stave is out of its tree. A block with three users gives 2 from a
    // fresh count after the first detach; a second detach finds the table still valid, takes one
    // off and gives 1. A block made since the count is not in the table and gives 0.
    const RingState now = stateOf(m_Header);
    if (m_pCounts == nullptr || !(now == m_Counted)) {
        // Counted after the detach: the block's count is already without it.
        m_pCounts = std::make_unique<CStaveUsers>(m_Header, true);
        m_Counted = now;
        return m_pCounts->Count(block);
    }
    m_pCounts->Forget(block);
    return m_pCounts->Count(block);
}
