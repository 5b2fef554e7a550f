% A page of systems for the page analysis: a piano system under a brace, a
% group of three staves under a bracket, and single staves; thin, double,
% repeat and final barlines.
\include "truth_attributes.ily"

music = \relative c'' { c4 d e f | g1 \bar "||" a2 g | \repeat volta 2 { f4 e d c | } b1 \bar "|." }

\score {
  \new PianoStaff <<
    \new Staff { \key g \major \music }
    \new Staff { \clef bass \key g \major \transpose c c, \music }
  >>
}
\score {
  \new StaffGroup <<
    \new Staff { \key f \major \music }
    \new Staff { \clef alto \key f \major \transpose c c, \music }
    \new Staff { \clef bass \key f \major \transpose c c,, \music }
  >>
}
\score { \new Staff { \clef treble \key d \major \music \break \music } }
