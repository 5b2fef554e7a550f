#pragma once
// Spanning markings: a start part and an end part bound by a group id (ties,
// trill lines, slurs, hairpins, octave lines, voltas and the sforzando,
// ritardando, accelerando and crescendo lines), added, removed and replaced
// on cursor 0's stave.
//
// A pair result packs the end part's offset in the high 16 bits and the
// start part's in the low 16 bits; -1 is failure.

#include "store/score_tree.h"
#include "store/srect.h"

// The first marking whose start part has the type and a box meeting the
// page rectangle (edges touching count); a rectangle (-1, -1, -1, n) names
// the start part at offset n instead. Its pair result, -1 when none.
int FindMarkingInRect(ScoreContext* context, SRect page, int type);

// For cursor 0's current part of a marking (type above 18): its pair result,
// -1 when the other part is not found.
int FindMarkingPair(ScoreContext* context);

// Adds a marking of the start type (19 to 47) over the page rectangle.
// Except for slurs, a marking of the type already there refuses it. With
// `toStaveEnd` it runs from the stave's left to its right. A slur, a hairpin
// or a trill to the stave's end follows the marked chords inside it (at
// least two; their common voice, else -1) unless the score part's flag byte
// has bit 3. An end past the stave's last barline is pulled one unit left
// of it. Both parts share a new group id, the value, the playback default
// and the voice; with `refresh` the MIDI of what it covers is refreshed.
// When the end part cannot be inserted the start part goes again. A hairpin
// is given its band above the stave (`above`) or below it (PlaceHairpinBand).
int AddMarking(ScoreContext* context, SRect page, int type, int value, bool refresh,
               bool toStaveEnd, bool above);

// Removes the marking of the type meeting the page rectangle, end part
// first, and refreshes its MIDI. Its pair result, -1 when none.
int RemoveMarking(ScoreContext* context, SRect page, int type, int value);

// RemoveMarking, then AddMarking over the same rectangle. When the new one
// cannot be added, the removed marking is put back as it was and -1 is
// returned.
int ReplaceMarking(ScoreContext* context, SRect page, int type, int value, bool refresh);
