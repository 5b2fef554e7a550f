#pragma once
// Where the accidentals of a key signature sit on the staff.

// The staff position (128 bottom line .. 136 top line) of the n-th sharp
// (n = 1..7) or the (-n)-th flat (n = -1..-7) for clef codes 1..10; 0 for any
// other clef or n.
int KeySigAccidentalPosition(int clef, int n);
