% A page of piano music as it is usually printed: eight systems, the first
% indented, LilyPond's default bar numbers above every system after the
% first, high notes whose ledger lines reach into the gaps between systems,
% dense beams in the treble clef, and a last measure of whole-note chords
% with an arpeggio and a fermata before the final bar.
\include "truth_attributes.ily"
#(set-global-staff-size 18)
\paper {
  indent = 20\mm
  print-page-number = ##f
  system-count = #8
  page-count = #1
  ragged-bottom = ##t
  % Systems as close as their ink lets them: the ledger lines of one
  % system's high notes reach towards the system above, and the bar
  % numbers lie in the middle of the gaps.
  system-system-spacing = #'((basic-distance . 0) (minimum-distance . 0) (padding . 1) (stretchability . 0))
}

beams = \relative c'' { c16 d e f g a b c b a g f e d c b }
high = \fixed c'' { a'4 c'' b' e'' }
middle = \relative c'' { e8 f g a b4 a }

upper = {
  \repeat unfold 7 { \beams \high \middle \beams }
  \fixed c'' { \beams \high <c e g c'>1\arpeggio\fermata \bar "|." }
}
lower = {
  \clef bass
  \repeat unfold 7 { \fixed c { c2 g, | e4 c e g | <c e g>1 | c,4 a,, e,, c, } }
  \fixed c { c2 g, | a,,1 | <c, g, c>1\arpeggio\fermata \bar "|." }
}

\score {
  \new PianoStaff <<
    \new Staff \upper
    \new Staff \lower
  >>
}
