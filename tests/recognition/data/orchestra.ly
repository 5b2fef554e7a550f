% An orchestral page of two systems: woodwinds and strings under brackets, a piano under a
% brace between them, every staff joined by the system's start bar; bar
% numbers above the systems after the first; two measures repeated in each
% system, between repeat barlines with their dots.
\include "truth_attributes.ily"
\paper { print-page-number = ##f }

tune = \relative c'' { c4 d e f | \repeat volta 2 { g2 a | b1 } | c4 b a g | f2 e | d1 \bar "|." }
bass = \relative c { c2 e | \repeat volta 2 { g1 | g,2 b } | c1 | a2 c | g1 \bar "|." }
part = { \tune \break \tune }
low = { \bass \bass }

\score {
  <<
    \new StaffGroup <<
      \new Staff \part
      \new Staff \part
      \new Staff { \clef bass \low }
    >>
    \new PianoStaff <<
      \new Staff \part
      \new Staff { \clef bass \low }
    >>
    \new StaffGroup <<
      \new Staff \part
      \new Staff { \clef alto \transpose c c, \part }
      \new Staff { \clef bass \low }
    >>
  >>
}
