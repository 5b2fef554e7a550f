% A page of grouped systems for the barline stages: three piano systems
% under braces and two groups of four staves under brackets, the first with
% barlines through the spaces between its staves, the choir's stopping at
% every staff; then a second page with a single staff under a brace.
\include "truth_attributes.ily"

upper = \relative c'' { c4 d e f | g2 a | b1 \bar "||" c4 b a g | \repeat volta 2 { f2 e | } d1 \bar "|." }
lower = \relative c { c2 e | g1 | g,2 b \bar "||" c1 | \repeat volta 2 { a2 c | } g1 \bar "|." }

piano = \new PianoStaff <<
  \new Staff { \key d \major \upper }
  \new Staff { \clef bass \key d \major \lower }
>>
group = \new StaffGroup <<
  \new Staff { \upper }
  \new Staff { \clef alto \transpose c c, \upper }
  \new Staff { \clef bass \lower }
  \new Staff { \clef bass \transpose c c, \lower }
>>
choir = \new ChoirStaff <<
  \new Staff { \upper }
  \new Staff { \transpose c c, \upper }
  \new Staff { \clef bass \lower }
  \new Staff { \clef bass \transpose c c, \lower }
>>

\score { \piano }
\score { \piano }
\score { \group }
\score { \piano }
\score { \choir }
\pageBreak
% LilyPond leaves out the brace of a single staff unless told to draw it.
\score {
  \new PianoStaff \with { \override SystemStartBrace.collapse-height = #4 }
  << \new Staff { \upper } >>
}
