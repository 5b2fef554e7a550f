% A denser page of piano music, about as many stems as a printed page
% holds: ten systems at a smaller staff size, runs of sixteenths in the
% treble clef over broken chords in eighths in the bass, and a last measure
% of whole-note chords before the final bar.
\include "truth_attributes.ily"
#(set-global-staff-size 15)
\paper {
  indent = 15\mm
  print-page-number = ##f
  system-count = #10
  page-count = #1
  ragged-bottom = ##t
}

beams = \relative c'' { c16 d e f g a b c b a g f e d c b }
falling = \relative c''' { g16 f e d c b a g a b c d e f g a }
high = \fixed c'' { a'4 c'' b' e'' }
middle = \relative c'' { e8 f g a b4 a }

upper = {
  \repeat unfold 8 { \beams \falling \high \middle }
  \fixed c'' { <c e g c'>1 \bar "|." }
}
lower = {
  \clef bass
  \repeat unfold 8 {
    \fixed c { c8 g e g c g e g | a,8 e c e a, e c e | f,8 c a, c f, c a, c | g,8 d b, d g, d b, d }
  }
  \fixed c { <c, g, c>1 \bar "|." }
}

\score {
  \new PianoStaff <<
    \new Staff \upper
    \new Staff \lower
  >>
}
