#pragma once
// Deleting nodes of the score tree.
//
// User-level deletions work on the node selected in cursor 0 and keep every
// cursor of the version on a valid node: cursors on the deleted node move to
// the sibling now at its index (or the last one) and to the first child on
// every deeper level; cursors on other nodes keep them. The journal's steps
// that could be redone are dropped first, so that the tree and the journal
// never disagree.
//
// Version-level deletions, which free a whole version's nodes, are in
// tree_free.h; these build on them and on the journal.

#include "store/score_tree.h"

// Removes the stave selected in cursor 0 from its system, leaving cursor 0 at
// level 128. The block is freed when no version of the score uses it any
// more. Returns 1, or 0 when no stave is selected.
int DeleteStave(ScoreHeader* header, ScoreContext* context);
int RemoveSystem(ScoreHeader* header, ScoreContext* context);
int RemovePage(ScoreHeader* header, ScoreContext* context);
// Refused when the score has only one score part.
int DeleteScorePart(ScoreHeader* header, ScoreContext* context);
