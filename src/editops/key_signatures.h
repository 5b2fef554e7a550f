#pragma once
// Key signatures inserted, changed and deleted in one stave or at one x in
// every stave of cursor 0's system, with the checks that decide whether a
// key may stand at the chosen place and the MIDI refresh of what the key
// governs (up to the staff's next key signature). Results are offsets in
// cursor 0's stave or -1; a refusal changes nothing.

#include "editops/signature_places.h"
#include "store/score_tree.h"
#include "store/srect.h"

// Kinds of key signature.
inline constexpr int kKeySharps = 16;
inline constexpr int kKeyFlats = 1;

// Inserts a key signature at the stave-relative x of cursor 0's stave; its
// offset, or -1 when it cannot go in or the stave refresh finds it
// redundant (it is gone then).
int InsertKeySignatureAt(ScoreContext* context, int x, int kind, int count);

// In cursor 0's stave: changes the key signature under the page point (a
// change to no accidentals without a key before it deletes it: result 0),
// or inserts one at the point's x after a clef, barline or the stave's
// start, taking the x of a key signature within a stave height in another
// stave of the system.
int SetKeySignatureAt(ScoreContext* context, SPoint page, int kind, int count);

// Every stave of the system gets a key at the point's x: the kind and count
// of its staff's part (`kinds` and `counts` by part number), its box from x
// plus `offsets[stave]` and `widths[stave]` wide. Refused when no stave
// needs a change or any stave has no place for a key there. Cursor 0's
// current object afterwards, or -1 when no key stayed.
int SetKeySignaturesInSystem(ScoreContext* context, SPoint page, const SystemInts& widths,
                             const SystemInts& offsets, const SystemInts& kinds,
                             const SystemInts& counts);
// The same key in every stave, each as wide as cursor 0's stave is high.
int SetKeySignatureInSystem(ScoreContext* context, SPoint page, int kind, int count);

// Deletes the key signature at the point's x from every stave that has one
// there (probing a little around the point, so a key drawn up to a quarter
// stave height away is found); the number deleted, -1 when none was.
int DeleteKeySignatureInSystem(ScoreContext* context, SPoint page);
