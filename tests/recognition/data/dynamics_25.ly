% The dynamics page at a line spacing of 25 pixels at 300 dpi.
#(set-global-staff-size 24.09)
\include "dynamics.ily"
