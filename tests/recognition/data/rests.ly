% Rests of every value, with and without dots, and fermatas over and under
% rests, one staff across the page's middle.
\include "truth_attributes.ily"
\paper { ragged-bottom = ##t print-page-number = ##f }
\score {
  \new Staff \relative c'' {
    \time 4/4
    r4\fermata r4. r8 r4 | r2.. r8 | r1\fermata | r2_\fermata r4 r8. r16 |
    r8.. r32 r4 r2 | r16 r16 r8 r4._\fermata r8 | r1 |
    \bar "|."
  }
}
