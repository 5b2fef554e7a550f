#pragma once
// Deleting nodes of the score tree.
//
// User-level deletions work on the node selected in cursor 0 and keep every
// cursor of the version on a valid node: cursors on the deleted node move to
// the sibling now at its index (or the last one) and to the first child on
// every deeper level; cursors on other nodes keep them. They are refused (0)
// while the journal holds steps that can be redone, so that the tree and the
// journal never disagree, and nothing is changed then.
//
// Version-level deletions free a whole version's nodes. Stave blocks are
// shared between versions and freed only when no other version uses them.

#include "store/score_tree.h"

// Removes the stave selected in cursor 0 from its system, leaving cursor 0 at
// level 128. The block is freed when no version of the score uses it any
// more. Returns 1, or 0 when no stave is selected.
int DeleteStave(ScoreHeader* header, ScoreContext* context);
int RemoveSystem(ScoreHeader* header, ScoreContext* context);
int RemovePage(ScoreHeader* header, ScoreContext* context);
// Refused when the score has only one score part.
int DeleteScorePart(ScoreHeader* header, ScoreContext* context);

// The number of staves, in the versions of the ring from the slot after the
// oldest to the newest, whose handle is `block`.
int CountStaveUsers(ScoreHeader* header, HBLOCK block);
// At level 256: frees the selected stave's block and removes it from its
// system when exactly one stave of the ring uses it. Returns 1 when freed.
int FreeStaveIfUnshared(ScoreHeader* header, ScoreContext* context);
// At level 128 or deeper: frees the system (and, unless the journal keeps
// stave blocks, its unshared staves); cursor 0 is left at level 64.
int DeleteSystem(ScoreHeader* header, ScoreContext* context);
// At exactly level 64 / 32: the same for a page / a score part.
int DeletePage(ScoreHeader* header, ScoreContext* context);
int DropScorePart(ScoreHeader* header, ScoreContext* context);

// The journal flag under which version-level deletions keep every stave block.
inline constexpr std::uint16_t kJournalKeepStaves = 0x0010;
