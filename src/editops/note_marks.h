#pragma once
// Marks of a single note head: its accidental, set and cleared under a page
// point on cursor 0's stave, and the head of the current stem that a point
// names by its staff position and its side of the stem.

#include "store/score_tree.h"

// The kinds of note mark.
enum NoteMarkKind {
    NMK_ACCIDENTAL = 1, // 0x80 sharp, 0xC0 double sharp, 0x20 flat, 0x30 double
                        // flat, 0x08 natural; bit 0x04 in parentheses
};

// Gives the head under the page point (in the chord under it) the mark's
// value, new or changed, and refreshes the measure's MIDI. 1; 0 for an
// unknown kind; -1 when no head lies under the point, cursor 0 is not at a
// stave or the version has no score object to find heads with.
int SetNoteMarkAt(ScoreContext* context, SPoint page, int kind, int value);

// Clears the mark of the head that the page point names on the stem under
// it (FindStemOfNoteAt) and refreshes the measure's MIDI. 1; 0 for an
// unknown kind; -1 when no such stem or head is found.
int ClearNoteMarkAt(ScoreContext* context, SPoint page, int kind);

// The head of the cursor's current stem at the staff position of the
// stave-relative point, on the side of the stem the point lies: left when
// its x lies left of the stem's x (plus a quarter of the stave's height for
// an up stem, whose line stands right of its heads), else right. Its offset,
// or -1.
int FindStemOfNoteAt(ScoreContext* context, int cursor, SPoint point);
