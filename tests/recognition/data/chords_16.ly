% The chords page at a staff size of 16 points.
#(set-global-staff-size 16)
\include "chords.ily"
