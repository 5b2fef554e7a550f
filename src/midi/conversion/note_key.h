#pragma once
// The MIDI key of a note head from its staff position, the clef, its
// accidental, the accidentals met earlier in the measure and the key
// signature.

#include <array>
#include <cstdint>

// The accidentals of a measure by natural key, shared by the voices of a
// staff and cleared at the start of every measure: the alteration met
// last, 15 for a natural.
using AccidentalMemory = std::array<std::int8_t, 128>;

inline constexpr int kPercussionClef = 10;

// The key of a note at `position` (half spaces, 128 the bottom line) under
// `clef`, with the note's accidental byte (0x80 sharp, 0xC0 double sharp,
// 0x20 flat, 0x30 double flat, 0x08 natural; bit 2, the parentheses, does
// not count), which it records in `memory`, and the key signature `key`
// (sharps above 0, flats below). A percussion clef gives the drum set's key
// for positions 120..144 and 0 for others. Only the clef code's low seven
// bits count; a staff with no clef yet (code 0) or a code without a row
// reads as treble, and positions split into octaves by floor division, so
// that no position reads outside the clef table. Keys wrap modulo 128.
int NoteKey(int position, int clef, std::uint8_t accidental, AccidentalMemory& memory, int key);
