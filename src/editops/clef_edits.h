#pragma once
// Clefs inserted, changed and deleted under a page point in cursor 0's
// stave. After each the stave's clefs and signatures are made consistent
// again, the MIDI of the staff is converted again up to its next clef (in
// this or a later system), the neighbours of the staff whose notes cross
// into it are refreshed in every system on the way, and the system's
// signatures are aligned. Results are the clef's offset or -1; a refusal
// changes nothing.

#include "store/score_tree.h"
#include "store/srect.h"

// Clef codes as the clef tools deliver them (1 treble .. 9 bass ottava
// bassa); the percussion clef is never a clef change.
inline constexpr int kTrebleClef = 1;
inline constexpr int kBassClef = 2;
inline constexpr int kPercussionClef = 10;

// Inserts a clef at the point's x, which must lie between the stave's left
// and right edges (both included).
int InsertClefAt(ScoreContext* context, SPoint page, int code);
// Gives the clef under the point another code.
int SetClefAt(ScoreContext* context, SPoint page, int code);
// Deletes the clef under the point; the offset it had.
int DeleteClefAt(ScoreContext* context, SPoint page);
