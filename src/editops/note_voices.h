#pragma once
// The per-voice stem counters of a stave: how many stems of each of the four
// voices it holds, kept by the operations that give a stem its voice.

#include "store/records/chord_records.h"
#include "store/stave_block.h"

#include <cstdint>

// Writes the voice into the stem's byte 19 and counts one more stem of voice
// (voice AND 3); that counter's address. Without a stave only the byte is
// written (null result); without a stem nothing happens.
std::uint16_t* SetNoteVoice(StaveHeader* stave, StemRecord* stem, int voice);

// Moves the stem from its old voice's counter (when that is not 0) to the new
// voice's and writes the byte; the new counter's address. Without a stave
// only the byte is written; without a stem nothing happens.
std::uint16_t* ChangeNoteVoice(StaveHeader* stave, StemRecord* stem, int voice);
