#pragma once
// The MIDI notes of one collected and timed stem: its fermata, staccato and
// tenuto, its ornament or tremolo, and for each note head its key, velocity
// and run of notes, inserted into the voice track of its staff.

#include "midi/conversion/measure_buffer.h"
#include "midi/conversion/note_key.h"

#include <cstdint>

struct ScoreContext;
struct ScoreHeader;

// What the emission of a measure's stems shares.
struct StemEmission {
    ScoreHeader* header = nullptr;
    ScoreContext* context = nullptr;
    std::uint8_t* stream = nullptr; // the stave's object stream
    MeasureBuffer* buffer = nullptr;
    AccidentalMemory* memory = nullptr; // cleared at the start of the measure
    std::uint8_t templateByte = 0;      // the voice's instrument-template byte
    // The fitted end of the measure (units from its start): a tied note
    // ending there asks for the next measure to be converted again.
    std::int32_t fittedEnd = 0;
};

// Emits the notes of the stem in slot `slot` of column `column` (a stem
// that is not part of a glissando) and returns how many notes it inserted.
// The voice is the slot's lane. A record there that is not a "stem" emits
// nothing. The note's byte 13 (the velocity's copy that the controllers
// edit) is left alone; bit 0 of its byte 15 is cleared and sounds the note.
int EmitStem(const StemEmission& emission, int column, int slot);
