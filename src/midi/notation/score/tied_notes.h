#pragma once
// Stage 3 of a conversion, once the whole score is written: every system
// takes the voice templates of the score part's master staff table, the
// rests of chords with several voices move clear of the voices' notes, and
// the notes marked as tied to the next one get their ties.

#include "store/srect.h"

#include <vector>

class CScore;
struct MidiToVovContext;

// One stem of a chord for the rest placement: its box and whether it holds
// notes (a stem without notes is a rest).
struct ChordStemBox {
    SRect box{};
    bool notes = false;
};

// Moves the rests among the first `maxVoices` stems of a chord: a rest
// before the last stem with notes goes above the stem after it, one after
// it below the stem before it, half a staff high, two steps clear.
void PlaceChordRests(std::vector<ChordStemBox>& stems, int maxVoices, int stepHeight,
                     int staffHeight);

// Stage 3 over the conversion's score; 1.
int FinishTiedNotes(const MidiToVovContext& ctx);
