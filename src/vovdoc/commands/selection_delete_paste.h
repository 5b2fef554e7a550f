#pragma once
// Edit > Delete, Cut and Paste of the score document: what is selected goes
// (a whole score part, whole systems, or the marked records of staves), Cut
// copies it to the score clipboard first, and Paste reads and checks the
// clipboard's block before anything is changed.

#include "store/srect.h"
#include "vovdoc/selection_change.h"

#include <functional>

class CEMFDoc;
class CScore;
class IScoreClipboard;

// The Remove score part command, which asks first (the structural commands
// give it).
using ScorePartRemover = std::function<void(CEMFDoc& doc)>;

// Deletes the selection of `score` (null: the document's): with the score
// part marked, that score part through `removePart` ("Last part cannot be
// deleted." when it is the only one); else every marked system ("Last
// system cannot be deleted." keeps the last one), undoable in one score
// transaction with the measures renumbered and the MIDI image rebuilt; else
// the marked records of the first stave holding any and of every stave
// after it in that system, undoable in one edit (reaching into the previous
// system when a tie goes back there); marked time and key signatures,
// barlines and opening clefs stay, and a message says which. The views are
// redrawn. Returns one of the kDeleted results (selection_change.h).
[[nodiscard]] SelectionChange DeleteSelection(CEMFDoc& doc, bool undoable, CScore* score = nullptr,
                    const ScorePartRemover& removePart = {});

// Cut: the selection copied to the clipboard, then deleted (undoable).
// DeleteSelection's result; nothing is deleted when the copy failed.
[[nodiscard]] SelectionChange CutSelection(CEMFDoc& doc, IScoreClipboard& clipboard);

// Paste: the clipboard's block is read whole and checked by the clipboard
// walker; a damaged block, a block of a whole score part or page (which has
// no paste path), or, without a target point, one whose kind differs from
// the selection's, pastes nothing. Staff content goes in at the target page
// point (without one, in place of the marked staff content, at its left
// edge), as one undoable edit; with `replace` the records under it are
// cleared first. Systems go in next to the system at the point (without
// one, in place of the marked systems) in one score transaction; with
// `replace` as many systems as the block holds go from there. The block's
// text styles join the score's. Returns the kind pasted, 0 for none.
[[nodiscard]] SelectionChange PasteFromClipboard(CEMFDoc& doc, const IScoreClipboard& clipboard,
                                                 const SPoint* target, bool replace);
