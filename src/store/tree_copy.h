#pragma once
// Copying nodes and subtrees from one version of a score into another.
//
// The source is read through its cursor 3, which must stand exactly at the
// node's level (for a page, at the page level or deeper); the copy is
// inserted at `where` under the target's cursor 0 as tree_insert.h says and
// left selected there. Stave blocks are shared between versions, not copied.
// Results: 1 on success, 0 on refusal or failure.

#include "store/score_tree.h"

int CopyScorePartNode(ScoreHeader* header, ScoreContext* target, int where, ScoreContext* source);
int CopyPageNode(ScoreHeader* header, ScoreContext* target, int where, ScoreContext* source);
int CopySystemNode(ScoreHeader* header, ScoreContext* target, int where, ScoreContext* source);
// Puts the source's selected stave block itself into the target system.
int MoveStaveHandle(ScoreContext* target, int where, ScoreContext* source);

int CopySystemTree(ScoreHeader* header, ScoreContext* target, int where, ScoreContext* source);
int CopyPageTree(ScoreHeader* header, ScoreContext* target, int where, ScoreContext* source);
int CopyScorePartTree(ScoreHeader* header, ScoreContext* target, int where, ScoreContext* source);

// Copies the score-wide settings (templates, staff types, page format, titles,
// tempo, beat unit, controller data, MIDI bookkeeping) and leaves all four
// cursors of the target at level 16. The starting-measure offset stays.
void CopyScoreSettings(ScoreContext* target, ScoreContext* source);

// A locked copy of `bytes` of a block. A null source or 0 bytes gives a null
// handle and success. Returns 1, or 0 (having freed what it made) on failure.
int DuplicateBlock(HBLOCK& outHandle, std::uint8_t*& outAddress, HBLOCK source,
                   const std::uint8_t* sourceAddress, std::size_t bytes);
