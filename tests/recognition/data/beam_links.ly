% The beam links page: beamed groups of two to eight notes with one to four
% beam lines, rising and falling, rests under beams, kneed beams with stems
% of both directions under one beam, and beams crossing between the two
% staves of piano systems.
\include "truth_attributes.ily"
#(set-global-staff-size 20)
\paper { ragged-bottom = ##t print-page-number = ##f }

groups = \fixed c' {
  \time 4/4
  c'8[ d'] e'[ f' g'] a'[ g' f'] |
  e16[ f g a] b[ c' d' e' d' c' b a] g[ f e d] |
  c'32[ d' e' f' g' f' e' d'] e'[ d' c' b a g f e] c'4 a |
  e64[ f g a b c' d' e'] f'8 c'4 a g |
  g8[ b] d'[ b g] r4 c'16[ a] |
  d16[ f a c' e' g'] r8 e'16[ d' c' b a g f] r16 |
  c'8[ r e' f'] g'16[ r a' g'] f'8[ r16 e'] |
  \override Beam.auto-knee-gap = #2
  c8[ a'] g[ e'' f g'] c'4 |
  c8[ g' e f''] c16[ a' d b'] e[ g' c a'] |
}

upper = \fixed c' {
  c'8[ \change Staff = "down" e, \change Staff = "up" e' \change Staff = "down" c,]
  \change Staff = "up" g4 e' |
  c16[ e \change Staff = "down" g, e, \change Staff = "up" c e g c']
  c'16[ b a \change Staff = "down" f, d, \change Staff = "up" c b a] |
  e8[ \change Staff = "down" c, e, \change Staff = "up" g] c'4 a |
  c'2 c'8[ \change Staff = "down" a,, \change Staff = "up" f d] |
}
lower = \fixed c { \clef bass s1 | s1 | s1 | s1 | }

\score { \new Staff \groups }
\score {
  \new PianoStaff <<
    \new Staff = "up" \upper
    \new Staff = "down" \lower
  >>
}
