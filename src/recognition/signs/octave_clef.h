#pragma once
// A treble clef with a small 8 under its tail sounds an octave lower (a
// guitar's or a tenor's part): the 8 is found as two holes one above the
// other in the ink under the clef.

#include "store/srect.h"

class CRecognitionPage;
struct StaffRecord;

// The score's clef kind of a treble clef an octave down.
inline constexpr int kClefTrebleOctaveDown = 7;

// Whether a small 8 stands under the treble clef of `rect` (page pixels) at
// the start of `staff`; `eight` then receives the 8's box, masked with the
// clef so that no later search takes it for a note.
bool FindOctaveEightBelow(const CRecognitionPage& page, const SRect& rect, const StaffRecord& staff,
                          SRect& eight);
