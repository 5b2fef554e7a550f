#pragma once
// Inside the store: placing and removing child handles of a tree node while
// keeping every cursor of the version on the node it selected.

#include "store/score_tree.h"

#include <cstddef>

// Insertions and deletions of the tree work through cursor 0.
inline constexpr int kTreeCursor = 0;

// A parent's child count and handle array at a depth (CD_SCOREPART ..
// CD_STAVE), as the cursor's selection of the parent names them; the caller
// has checked that the cursor reaches the parent.
struct TreeChildren {
    std::int16_t* count;
    HBLOCK* handles;
};
TreeChildren GetTreeChildren(ScoreContext* context, const ScoreCursor& cursor, int depth);

// Places a child at `where` (see tree_insert.h) under cursor 0's selection
// and selects it in cursor 0. The child is `block` when given, else a new
// zero-filled block of `bytes` (failure shows the allocation message). Other
// cursors under the same parent keep their nodes. Returns false on refusal.
bool InsertTreeNode(ScoreContext* context, int depth, int where, std::size_t bytes,
                    HBLOCK block = 0);

// Takes the child selected in cursor 0 at `depth` out of its parent's handle
// array. Every cursor that had it selected is left at the parent's level
// (its lock released); cursors on later siblings keep their nodes, and the
// per-stave iteration slots move down with their staves. The block is
// neither freed nor otherwise changed.
struct DetachedNode {
    HBLOCK block;
    bool cursorWasOn[kCursorCount]; // cursors that had the node selected
    int position;
};
DetachedNode DetachTreeNode(ScoreContext* context, int depth);

// Whether cursor `other` stands under the node that `reference` has selected
// at the level above `depth`.
bool UnderSameParent(const ScoreCursor& other, const ScoreCursor& reference, int depth);
