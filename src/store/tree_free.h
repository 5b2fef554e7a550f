#pragma once
// Freeing the nodes of one version of a score. Versions share their stave
// blocks, so a stave block is freed only when no other version uses it. The
// undo journal frees whole versions through these; they know nothing of the
// journal themselves.

#include "store/score_tree.h"
#include "store/tree_nodes.h"

#include <memory>
#include <unordered_map>

// The journal flag under which version-level deletions keep every stave block.
inline constexpr std::uint16_t kJournalKeepStaves = 0x0010;

// The number of staves, in the versions of the ring from the slot after the
// oldest to the newest, whose handle is `block`.
int CountStaveUsers(ScoreHeader* header, HBLOCK block);
// The same over every version of the score, the scratch version included: a
// block that none of them names any more is reachable from nowhere.
int CountStaveUsersEverywhere(ScoreHeader* header, HBLOCK block);

// Frees the stave blocks that `version` alone names among every version of
// the score, the scratch version included; the version's tree still names
// them and must be dropped without its staves. The scratch version needs it
// when its change never reached the ring (a refused layout), since it is
// otherwise dropped keeping every stave block for the version it became.
void FreeStavesNamedOnlyBy(ScoreHeader& header, ScoreContext& version);

// At level 256: frees the selected stave's block and removes it from its
// system when exactly one stave of the ring uses it. Returns 1 when freed.
int FreeStaveIfUnshared(ScoreHeader* header, ScoreContext* context);
// At level 128 or deeper: frees the system (and, unless the journal keeps
// stave blocks, its unshared staves); cursor 0 is left at level 64.
int DeleteSystem(ScoreHeader* header, ScoreContext* context);
// At exactly level 64 / 32: the same for a page / a score part.
int DeletePage(ScoreHeader* header, ScoreContext* context);
int DropScorePart(ScoreHeader* header, ScoreContext* context);

// How many staves of the ring use each stave block, counted once for freeing
// a whole version, so that the time it takes grows with the size of the
// score and not with its square.
class CStaveUsers
{
public:
    // The scratch version is counted only when `withScratch` is set.
    explicit CStaveUsers(ScoreHeader& header, bool withScratch = false);
    int Count(HBLOCK block) const;
    // One user fewer: a stave of a version that goes away.
    void Forget(HBLOCK block);

private:
    std::unordered_map<HBLOCK, int> m_counts;
};

// While alive, deleting a stave of one of `header`'s versions (DeleteStave)
// learns whether another version still names its block from one count of
// every version's staves, not from a walk of them all per stave: an apply
// over a whole score part deletes hundreds of staves. The count is taken at
// the first delete, each later delete takes one user off, and it is taken
// again whenever the ring of versions or the scratch version changes. Between
// deletes the versions may gain new stave blocks (which no other version
// names) but must not start sharing a block they did not share before.
// Scopes may nest; the outermost one of a header counts, so that every
// delete takes its user off the same count.
class CSharedStaveUsers
{
public:
    explicit CSharedStaveUsers(ScoreHeader& header);
    ~CSharedStaveUsers();
    CSharedStaveUsers(const CSharedStaveUsers&) = delete;
    CSharedStaveUsers& operator=(const CSharedStaveUsers&) = delete;

    // The users of `block` left once one version stopped naming it.
    int UsersAfterDetach(HBLOCK block);
    // The scope open for `header`, or null.
    static CSharedStaveUsers* For(const ScoreHeader* header);

private:
    struct RingState {
        std::int16_t oldest = -1;
        std::int16_t newest = -1;
        HBLOCK handles[kVersionRing + 1]{};
        ScoreContext* versions[kVersionRing + 1]{};
        bool operator==(const RingState&) const = default;
    };
    static RingState stateOf(const ScoreHeader& header);

    ScoreHeader& m_Header;
    std::unique_ptr<CStaveUsers> m_pCounts;
    RingState m_Counted;
};

// Frees every score part of the version with its pages and systems, and each
// stave block no other version of the ring uses (none while the journal keeps
// them). Cursor 0 is reset.
void FreeVersionTree(ScoreHeader* header, ScoreContext* context);

// Deletes every child of the node selected in cursor 0 at `depth` with
// `deleteChild`, each time the first remaining one, then frees the node
// itself. Returns where the node was.
using ChildDelete = int (*)(ScoreHeader*, ScoreContext*);
DetachedNode DeleteSubtree(ScoreHeader* header, ScoreContext* context, int depth,
                           ChildDelete deleteChild);
