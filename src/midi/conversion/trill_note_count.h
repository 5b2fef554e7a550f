#pragma once
// How many notes a trill of a given length plays.

#include <cstdint>

// The notes of a trill lasting `ticks` under a trill line of mode byte
// `mode`: bits 6-7 0 by length (12 for a whole note, 8 for a half, 4 for a
// quarter to a 16th, 2 to a 128th, else 1); 64 the count in the low six
// bits; 128 that count scaled by length (four times for a whole note, kept
// in eight bits); 192 one. Never 0.
int TrillNoteCount(int ticks, std::uint8_t mode);
