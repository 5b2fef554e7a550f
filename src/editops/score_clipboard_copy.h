#pragma once
// Copy: the selection of a score (the marks of selection_marks.h) written
// into a score clipboard block (score_clipboard_format.h) and put on the
// clipboard. The score is never changed by a copy; cursors 0 and 3 may move.
//
// What is copied, from cursor 0's score part: a marked score part whole;
// else every marked system of the pages that hold a selection; else, on
// cursor 0's page, the marked records of the marked staves of the first
// system that has a marked stave (never more than that one system).
//
// The copy works on a text-style table of its own, loaded from the score's:
// no other owner can take it away while the copy runs.

#include "store/score_tree.h"

#include <cstdint>
#include <vector>

class IScoreClipboard;
class IScoreHost;

// Builds the block from the selection of cursor 0 of the header's active
// version and puts it on the clipboard, which is emptied only when a block
// was built. The block's size in bytes (end mark included); 0 when nothing
// was selected, the score has no host for its records, or the clipboard
// refused the block (the clipboard then keeps what it had).
int CopySelectionToClipboard(ScoreHeader* header, IScoreClipboard& clipboard);

// The block of the version's selection without a clipboard; empty when
// nothing was copied.
std::vector<std::uint8_t> BuildScoreClipboardBlock(ScoreContext* context);

// The records of the stave selected in `cursor` from `start` to the stave
// end that a staff-content block carries: marked records, the beams, notes
// and ties after a marked stem, chords with their lyrics, texts with their
// styles, line groups whole; the first bytes of each moved left by `shift`.
// Appended to `out` (null: only measured); the length, without the closing
// zeros. `usedStyles` (may be null) gets bit 0 set for every style index a
// written text uses that lies below its size.
int SerializeStaveSelection(IScoreHost* host, int cursor, int start, int shift,
                            std::vector<std::uint8_t>* out, std::vector<std::uint32_t>* usedStyles);
