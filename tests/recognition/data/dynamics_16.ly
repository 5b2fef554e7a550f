% The dynamics page at a line spacing of 16 pixels at 300 dpi.
#(set-global-staff-size 15.42)
\include "dynamics.ily"
