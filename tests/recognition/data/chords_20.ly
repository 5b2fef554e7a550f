% The chords page at a staff size of 20 points.
#(set-global-staff-size 20)
\include "chords.ily"
