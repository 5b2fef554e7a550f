#pragma once
// The selection of a score: marks written into the tree itself, and the
// queries over them that the clipboard, delete, stem, voice and
// transposition commands share.
//
// Marks (no other storage holds the selection; marks are never saved):
//   score part, page, system, stave node  bit 7 of the leading byte: selected
//                                         (on a stave: it holds selected records)
//   page, system                          bit 6 of the leading byte: holds
//                                         selected records without being selected
//   record                                bit 0 of the flags byte (kObjSelected)
//
// Every operation takes the version and works through its cursors: cursor 0
// is the caller's position, cursor 3 the work cursor.

#include "store/score_tree.h"
#include "store/srect.h"

#include <cstdint>

// Cursor 0: the document's current position, which marking goes through.
inline constexpr int kPositionCursor = 0;

// What a selection consists of, from the largest; the first that applies.
enum SelectionKind : int {
    SK_NONE = 0,
    SK_STAFF_CONTENT = 1, // a marked stave with a record FirstSelectedObject counts
    SK_SYSTEM = 3,
    SK_PAGE = 4,
    SK_SCORE_PART = 5,
};

// Marks (on) or unmarks everything in the scope of `level` (16 every score
// part, 32 the current score part, 64 the current page, 128 the current
// system, 256 the current stave) through cursor 0, whose position is put
// back. Unmarking also clears the holds-selection marks, so that level 16
// with on = false clears every mark of the score. Returns cursor 0's level
// code after it is put back; when cursor 0 is not as deep as `level`,
// nothing changes and its level code is returned.
int SetSelectionFlags(ScoreContext* context, int level, bool on);

// Sets or clears the mark of every record of the stave block's stream, from
// offset 0 up to the stave-end record, stopping at a record with size byte 0
// or one that would reach past the used bytes.
void MarkStaveObjects(std::uint8_t* staveBlock, bool on);

// Offset of the first marked record that is not a barline, key signature,
// stave begin or end, repeat sign or volta; -1 when none.
int FirstSelectedObject(const std::uint8_t* staveBlock);

// Whether the selection within cursor 0's score part holds a "stem": in a
// marked system every stem counts, in a marked stave of another system only
// a marked stem. Cursor 0 does not move, and the blocks are only read: no
// write stamp changes.
bool SelectionHasStems(ScoreContext* context);

// The kind of the selection over every score part, and an anchor in page
// coordinates ((-1, -1) unless set): for a system the top-left corner of the
// first marked system; for staff content y the middle of the first marked
// stave and x the leftmost page x of the records FirstSelectedObject finds
// in the marked staves of the first system holding any (cursor 3 is left on
// the last of those staves). 0 when cursor 0's path cannot be copied into
// cursor 3 down to a stave.
int ClassifySelection(ScoreContext* context, SPoint& anchor);

// Selects in cursor `to` the score part, page, system and stave that cursor
// `from` has selected; false as soon as one is absent or cannot be selected.
bool SelectPathOfCursor(ScoreContext* context, int to, int from);

// Selects index 0 at every level below the cursor's, down to a stave.
void DescendCursorToStave(ScoreContext* context, int cursor);

// The number of cursor 0's system counted from 0 over every system of the
// version; -1 when cursor 0 is not at a system. Cursor 3 is left on cursor
// 0's path.
int GetSystemNumber(ScoreContext* context);

// Selects system `n` (as GetSystemNumber counts) and its first stave in
// cursor 0; 1, or 0 when n lies beyond the last system (cursor 0 then stays
// on the last page visited).
int GoToSystemNumber(ScoreContext* context, int n);

// Selects in cursor 0, on its page, the stave nearest to the page y; 1, or 0
// when a system or stave cannot be selected. On a page without systems
// nothing is selected and the result is 1.
int SelectStaveAtPoint(ScoreContext* context, SPoint point);
