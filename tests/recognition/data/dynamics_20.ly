% The dynamics page at a line spacing of 20 pixels at 300 dpi.
#(set-global-staff-size 19.27)
\include "dynamics.ily"
