% The symbols page: dotted notes, accents, tenutos and staccatos above and
% below heads, rests, dynamics and the line symbols, one staff a line, every
% staff across the page's middle. Included by symbols_16.ly, symbols_20.ly
% and symbols_25.ly after each sets its staff size (line spacings of 16, 20
% and 25 pixels at 300 dpi). Every measure holds its four quarters, so the
% barlines fall where the bar checks say and the triplet stays in its measure.
\include "truth_attributes.ily"
\paper { ragged-bottom = ##t print-page-number = ##f }
\layout { \context { \Score \override SpacingSpanner.base-shortest-duration = #(ly:make-moment 1/64) } }
music = \relative c'' {
  \time 4/4
  c4.-> d8 e2-> | g,4.-- a8 b2-> | f'4.-. e8 d2 | c,4.-> d8 e4-- f-. |
  \break
  a'4.\p g8-> f4-> e-> | b4.. c16 d2-> | r4 g,4.-> a8 b4 | c2.\f r4 |
  \break
  e,4.-> f8 g4-- a-. | d4.-> c8 b2 | a4.\< b8 c2->\! | r2 c4.-> c8 |
  \break
  \times 2/3 { c4-> d e } f4.-> g8 | a2.-> g4-. | c,4.( d8) e2~ | e4 r4 d2-> |
  \break
  g,4.-> b8 d4.-> f8 | e'4.-> c8 a2 | g,2.-> r4 | c'4.\mf b8 a2-> |
  \bar "|."
}
\score { \new Staff \music }
