% The chords page at a staff size of 26 points.
#(set-global-staff-size 26)
\include "chords.ily"
