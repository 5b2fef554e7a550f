% Clef changes inside a staff, each at a barline as LilyPond prints a change
% at a measure's start (a small clef before the barline): treble to bass and
% back on single staves, after whole notes and after quarters, a change to
% the alto clef, and the lower staff of piano systems turning to treble and
% back to bass.
\include "truth_attributes.ily"
\include "time_truth.ily"
\paper { ragged-bottom = ##t print-page-number = ##f }

\score { \new Staff { \clef treble c''1 \clef bass c1 \clef treble g'1 \clef bass e1 } }
\score { \new Staff { \clef bass c4 d e f \clef treble g'4 a' b' c'' \clef bass a,1 c1 } }
\score { \new Staff { \clef treble e''2 d'' \clef alto c'1 \clef treble a'1 b'1 } }
\score { \new PianoStaff <<
  \new Staff { \clef treble c''1 e''1 g''1 e''1 }
  \new Staff { \clef bass c1 \clef treble c''1 \clef bass g,1 c1 }
>> }
\score { \new PianoStaff <<
  \new Staff { \clef treble g'4 a' b' c'' d''1 c''1 }
  \new Staff { \clef bass g,4 a, b, c \clef treble e'1 \clef bass c1 }
>> }
