% Pages for staff and system detection: an orchestral system of twelve
% staves in three bracketed groups under one start bar; a single staff; a
% page of two-staff piano systems.
\include "truth_attributes.ily"
\paper { print-page-number = ##f ragged-bottom = ##t }

line = \relative c'' { c4 d e f | g2 a | b1 \bar "||" c4 b a g | f2 e | d1 \bar "|." }
bass = \relative c { c2 e | g1 | g,2 b \bar "||" c1 | a2 c | g1 \bar "|." }

section = \new StaffGroup << \new Staff { \line } \new Staff { \line }
                            \new Staff { \clef bass \bass } \new Staff { \clef bass \bass } >>
\score { << \section \section \section >> }
\pageBreak
\score { \new Staff { \line } }
\pageBreak
piano = \new PianoStaff << \new Staff { \line } \new Staff { \clef bass \bass } >>
\score { \piano }
\score { \piano }
\score { \piano }
\score { \piano }
