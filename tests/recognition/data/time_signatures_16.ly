% The time signatures page at a staff size of 16 points.
#(set-global-staff-size 16)
\include "time_signatures.ily"
