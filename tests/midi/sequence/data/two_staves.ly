% Two staves in 3/4 with a tempo change and a key signature, for the MIDI
% reader's tests: LilyPond writes a format 1 file with a tempo track.
\version "2.24.0"
\score {
  \new StaffGroup <<
    \new Staff \relative c'' { \key d \major \time 3/4 \tempo 4 = 96 d4 e fis | g2. | \tempo 4 = 132 a8 g fis e d4 | d2. \bar "|." }
    \new Staff \relative c { \clef bass \key d \major \time 3/4 d2 a4 | g2. | fis4 g a | d,2. }
  >>
  \midi { }
}
