#pragma once
// Inserting nodes into the score tree.
//
// Insertions work through cursor 0: the new node is placed relative to its
// selection and left selected in it. "where": 0 inserts as the first child;
// positive (0x7FFF by custom) after the selected child; negative before it.
// When the parent has no children any "where" counts as 0; when cursor 0
// stands exactly at the parent's level only 0 is accepted. Other cursors of
// the version that stand under the same parent keep selecting the same nodes.
//
// Results: 1 on success, 0 on refusal (capacity reached, cursor 0 not deep
// enough) or failure (after the allocation message); the tree is unchanged
// then.

#include "store/score_tree.h"

int InsertScorePart(ScoreHeader* header, ScoreContext* context, int where, const char* name,
                    const char* abbreviation);
int InsertPage(ScoreHeader* header, ScoreContext* context, int where);
// The new system takes the score part's master staff table; its staves come
// from InsertStave calls of the caller.
int InsertSystem(ScoreHeader* header, ScoreContext* context, int where, const SRect& rect);
int InsertStave(ScoreContext* context, int where, const SRect& rect);

// Writes the stave-begin and stave-end records into the new stave selected in
// cursor 0, chooses its band and registers it with the MIDI link. Cursor 0's
// iteration stands just past the stave-end record; returns that offset (36).
int InitStaveStream(ScoreContext* context);

// Registers every stave of the score with the MIDI link as a new stave is
// (its begin and end voice events, handles kept in records that have none,
// the bar map rebuilt), for a score read from a file once it is bound. The
// header must be current; cursor 0 is put back where it stood.
void RegisterStavesWithMidiLink(ScoreContext* context);
