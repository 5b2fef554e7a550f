#pragma once
// Aligning a system's key and time signatures across its staves, measure by
// measure, and making room after them by respacing each stave.

#include "store/score_tree.h"

// Aligns the key and time signatures of cursor 0's system across its staves
// measure by measure: every stave's key signature of a measure moves to the
// largest key-signature left, its time signature to one column after the
// widest key (or to the largest time-signature left when the measure has no
// key), and room is made after them; a second pass follows when room was
// made. Cursor 0's stave and iteration state are restored.
void AlignSystemSignatures(ScoreContext* context);

// With every stave's iteration slot on the signature of the measure being
// aligned: when a signature reaches the record after it, respaces every stave
// so that the content after the signatures makes room, each stave held at its
// current measure's barline and signatures. True when it moved
// anything. Leaves cursor 0 on its stave.
bool MakeRoomForSignatures(ScoreContext* context);
