#pragma once
// The marks a stem carries as bits and bytes of its own record:
// articulations, ornaments, tremolo strokes, dots, fermata and bowing.
//
// Each operation works on cursor 0's stave at a page point: the stem under
// the point takes the mark, placed below when the point lies below the
// middle of the stem's box. A multi-measure rest takes none. Every success
// refreshes the measure's MIDI.

#include "store/score_tree.h"

// The twelve kinds of stem mark.
enum StemMarkKind {
    SMK_TENUTO = 1,
    SMK_STACCATO,
    SMK_ACCENT,
    SMK_SOFT_ACCENT,
    SMK_MORDENT,
    SMK_INVERTED_MORDENT,
    SMK_TREMOLO, // value: 1..4 strokes
    SMK_DOTS,    // value: 1 dot, 2 double dot
    SMK_FERMATA,
    SMK_TURN,
    SMK_DOWN_BOW,
    SMK_UP_BOW,
};

// Adds the mark, keeping the others (a bow clears the other bow), and stores
// its playback amount where it has one. A dot adds one while the stem has at
// most 5; a double dot adds two, or makes a single dot a double one.
int AddStemMark(ScoreContext* context, SPoint page, int kind, int value);
// Sets the mark alone: every other articulation, ornament, fermata, bowing
// and tremolo stroke goes; dots are added as by AddStemMark. No playback
// amount is stored.
int ReplaceStemMark(ScoreContext* context, SPoint page, int kind, int value);
// Clears the mark's bits (all dots; the whole turn byte).
int RemoveStemMark(ScoreContext* context, SPoint page, int kind, int value);
// Results: 1 on success, 0 for an unknown kind, -1 when no stem lies under
// the point or it is a multi-measure rest.
