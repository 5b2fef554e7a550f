#pragma once
// Time signatures inserted, changed and deleted at one x in every stave of
// cursor 0's system, with the place check, the column they share, the MIDI
// refresh of what each governs (up to the staff's next time signature) and
// the score's beat unit. Results are offsets in cursor 0's stave or -1; a
// refusal changes nothing, and a system never keeps a time signature in only
// some staves.

#include "editops/signature_places.h"
#include "store/score_tree.h"
#include "store/srect.h"

// Inserts numerator/denominator (numerator 0: a symbol, with 4 common time,
// with 2 cut time) at the page point's x in every stave, each box at least
// `widths[stave]` right of x; `flagBits` are ORed into the record's flags
// (bit 1 hides it). Refused when a stave has no clef, barline or key
// signature before the place, or a time signature right before or after it.
int InsertTimeSignatureInSystem(ScoreContext* context, SPoint page, const SystemInts& widths,
                                int numerator, int denominator, int flagBits);
// The same with every width 0.
int InsertTimeSignatureAt(ScoreContext* context, SPoint page, int numerator, int denominator,
                          int flagBits);
// Replaces the time signature under the point in every stave.
int ChangeTimeSignatureInSystem(ScoreContext* context, SPoint page, int numerator, int denominator,
                                int flagBits);
// Deletes the time signature at the point's x from every stave that has one;
// the last stave's result (its offset, or -1).
int DeleteTimeSignatureInSystem(ScoreContext* context, SPoint page);

// The beat unit of a denominator: floor(log2(denominator)) + 2, 1 for 0.
int BeatUnitOf(int denominator);
