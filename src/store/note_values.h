#pragma once
// Note values and durations.
//
// The note value word (16 bits) of stems, metronome marks and the score's
// beat unit: low byte the note value code (1 double whole, 2 whole, 3 half,
// 4 quarter, 5 eighth .. 10 two-hundred-fifty-sixth; 0 reads as a quarter),
// high byte the dots (only its low nibble counts). Durations are counted in
// units of which a quarter note has 16384.

inline constexpr int kQuarterDuration = 16384;
inline constexpr int kQuarterCode = 4;
// Codes above this one are not note values; files hold such codes, and they
// count as a quarter wherever a duration is computed.
inline constexpr int kLastNoteValueCode = 10;

// The note value code a duration is computed with: 0 and codes above 10
// give a quarter.
int EffectiveNoteCode(int word);

// Duration of the note value word: 16384 x 2^(4 - code), each dot i adding
// the base shifted right by i (truncated). A dotted quarter (0x0104) is 24576.
int NoteValueDuration(int word);

// The beam lines a stem of the note value code carries: 1 for an eighth (5)
// up to 6 for a 1/256 (10); 0 for longer values and other codes.
int NoteValueBeams(int code);

// a x b / c with a 64-bit intermediate, to the nearest integer with halves
// away from zero; -1 when c is 0 or the result does not fit 32 bits.
int MulDiv(int a, int b, int c);

// The tempo in quarter notes per minute of `tempo` beats of the word.
int QuarterTempoOf(int tempo, int word);

// The metronome mark's tempo in quarter notes per minute (a tempo of 0 reads
// as 120).
struct MetronomeRecord;
int MetronomeQuarterTempo(const MetronomeRecord& mark);
