% An A4 page of twelve single staves of ordinary music, without page
% numbers: the page whose skew and staff spacing the estimate measures, with
% its staff lines read from the SVG as truth.
\include "truth_attributes.ily"
\paper { ragged-bottom = ##f print-page-number = ##f }
line = \relative c'' {
  c4 d e f | g2 g | a8 g f e d4 c | b2 r4 g' | c,8 e g c e4 d | c1 \break
}
\score {
  \new Staff { \clef treble \time 4/4 \repeat unfold 12 \line \bar "|." }
}
