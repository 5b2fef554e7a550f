% A page of barline types for the barline records: a piano system whose
% barlines run through both staves, one of each kind the score knows.
\include "truth_attributes.ily"

music = { c''1 \bar "|" c''1 \bar "||" c''1 \bar ".|:" c''1 \bar ":|." c''1 \bar ":|.|:" c''1
          \bar ":..:" c''1 \bar "|.|" c''1 \bar ".|" c''1 \bar ".." c''1 \bar "|." }

\score {
  \new PianoStaff <<
    \new Staff \music
    \new Staff { \clef bass \transpose c'' c \music }
  >>
}
